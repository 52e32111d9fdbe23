/*
 * Looks each setting up in the environment at every call and keeps no copy, so a caller gets the
 * value of that moment. All named settings go through one lookup, and the maker's hosts are also
 * normalised.
 */
#include "core/AppSettings.h"

#include <cstdlib>

#include "base/Log.h"
#include "flow/MakerLink.h"

std::string AppSettings::get(const std::string& name, const std::string& fallback) {
    // PACKAGE_NAME is read as ZORVANPELKARO_PACKAGE_NAME. A variable that is set but empty counts
    // as a value; the fallback serves only an unset one.
    const char* value = std::getenv((kEnvironmentPrefix + name).c_str());
    return value ? std::string(value) : fallback;
}

std::string AppSettings::packageName() { return get("PACKAGE_NAME", "com.razuroverez.zorvanpelkaro"); }
std::string AppSettings::storeDetailsPrefix() {
    return get("STORE_DETAILS_PREFIX", "https://play.google.com/store/apps/details?id=");
}
std::string AppSettings::makerAppsUrl() {
    return get("MAKER_APPS_URL", "https://play.google.com/store/apps/developer?id=Razuroverez");
}
std::string AppSettings::supportMail() { return get("SUPPORT_MAIL", "support@razuroverez.com"); }
std::string AppSettings::facebookUrl() { return get("FACEBOOK_URL", "https://www.facebook.com/razuroverez"); }
std::string AppSettings::twitterUrl() { return get("TWITTER_URL", "https://twitter.com/razuroverez"); }
std::string AppSettings::instagramUrl() { return get("INSTAGRAM_URL", "https://www.instagram.com/razuroverez"); }
std::string AppSettings::googlePlusUrl() { return get("GOOGLE_PLUS_URL", "https://plus.google.com/+razuroverez"); }
std::string AppSettings::country() { return get("COUNTRY", "ID"); }
// No default: the game reaches out to no service nobody configured.
std::string AppSettings::crossPromoUrl() { return get("CROSS_PROMO_URL", ""); }
std::string AppSettings::makerDomain() { return MakerLink::normalHost(get("MAKER_DOMAIN", "razuroverez.com")); }
std::string AppSettings::makerAppsHost() { return get("MAKER_APPS_HOST", "apps.razuroverez.com"); }
std::string AppSettings::makerStoreHost() {
    const std::string domain = makerDomain();
    // The default is built from the domain, so changing MAKER_DOMAIN alone moves the store host
    // with it. Both sides are normalised before they are compared.
    const std::string host = MakerLink::normalHost(get("MAKER_STORE_HOST", "store." + domain));
    if (MakerLink::hostInDomain(host, domain)) return host;
    engine::log::engine("settings: the store host is not under the maker's domain; using the domain");
    return domain;
}
