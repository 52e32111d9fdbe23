#pragma once
// The Linux stand-in for the host application's Java layer: registers the static
// methods of the host classes that the game reaches. Device facts answer from this
// machine, the rate, more and mail buttons open the browser, analytics goes to the log,
// and since there is no ad network here the ad wrappers are never ready and no banner
// ever loads. Methods not registered are missing, as on a host without them.

class LinuxHost {
public:
    // Call once, before the game starts.
    static void install();
};
