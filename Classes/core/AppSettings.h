#pragma once
// Deployment settings that are not compiled in: read from the environment as
// ZORVANPELKARO_<NAME>, with a fallback for each.

#include <string>

class AppSettings {
public:
    // Every setting's variable starts with this; none is for other programs.
    static constexpr const char* kEnvironmentPrefix = "ZORVANPELKARO_";

    static std::string get(const std::string& name, const std::string& fallback = "");

    // Named settings with their defaults (the name read is given with each).
    // PACKAGE_NAME: the application's package name, as the host reports it.
    static std::string packageName();
    // STORE_DETAILS_PREFIX: the store's app-details link, to which the package name is appended.
    static std::string storeDetailsPrefix();
    // MAKER_APPS_URL: the store page of the maker's apps.
    static std::string makerAppsUrl();
    // SUPPORT_MAIL: the mail address that the mail button writes to.
    static std::string supportMail();
    // FACEBOOK_URL, TWITTER_URL, INSTAGRAM_URL, GOOGLE_PLUS_URL: the maker's pages.
    static std::string facebookUrl();
    static std::string twitterUrl();
    static std::string instagramUrl();
    static std::string googlePlusUrl();
    // COUNTRY: the country code the host reports.
    static std::string country();
    // CROSS_PROMO_URL: scheme and host (and port, if any) of the cross-promotion service,
    // under which its list, view-log and click addresses lie. Empty: no requests go out.
    static std::string crossPromoUrl();
    // MAKER_DOMAIN: the maker's domain; the store page keeps links within it in its view.
    static std::string makerDomain();
    // MAKER_APPS_HOST: the host of the maker's catalogue page.
    static std::string makerAppsHost();
    // MAKER_STORE_HOST: the host of the maker's store page. It must be the maker's domain
    // or a name under it, so that the page's own address stays in its view; any other
    // value is refused (with a log line) for the domain itself.
    static std::string makerStoreHost();
};
