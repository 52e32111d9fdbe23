#pragma once
// One ad of the cross-promotion list.

#include <string>

struct AdsStruct {
    // The ad's number: it names the picture file and appears in the view-log and click links.
    int id = 0;
    // 0: an icon ad (shown in the side bar), 1: an exit ad.
    int type = 0;
    // The unit name from the list; its first four characters give the type.
    std::string name;
    // Where the ad's picture is downloaded from; empty when the list gives none.
    std::string imageURL;
    // Whether opening the ad opens its click link.
    bool clickable = true;

    bool operator==(const AdsStruct&) const = default;
};
