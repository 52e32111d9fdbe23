/*
 * Registers the desktop's answers to static calls that are looked up by Java class, method name
 * and signature. A handler receives the call with its arguments and returns a HostValue, which is
 * left empty for methods without a result. General calls are answered from the settings, the
 * kernel's route tables and a per-run id, or open an address; analytics, sharing and toasts are
 * written to the log. Ad methods report that nothing is ready, and their show calls are logged at
 * most. LinuxHost::install sets all of this up.
 */
#include "LinuxHost.h"

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "base/Log.h"
#include "base/UrlOpener.h"
#include "core/AppSettings.h"
#include "core/Bridge.h"
#include "host/HostRegistry.h"

using engine::host::HostCall;
using engine::host::HostRegistry;
using engine::host::HostValue;
using engine::host::jboolean;
using engine::host::kHostFalse;
using engine::host::kHostTrue;
using engine::platform::UrlOpener;

namespace {

constexpr const char* kTag = "LinuxHost";

// A missing argument or one of another type gives the static empty string, so the returned
// reference is valid in either case. Otherwise it points into the call and must not outlive it.
const std::string& stringArg(const HostCall& call, std::size_t i) {
    static const std::string empty;
    const auto* s = i < call.arguments.size() ? std::get_if<std::string>(&call.arguments[i]) : nullptr;
    return s ? *s : empty;
}

// The alternative is named outright, so the variant cannot settle on another type for the value.
HostValue boolean(bool b) { return HostValue(std::in_place_type<jboolean>, b ? kHostTrue : kHostFalse); }

// A default route, IPv4 or IPv6, on an interface other than loopback.
bool hasDefaultRoute() {
    // If the file cannot be opened, the reads fail, the loop is skipped and the IPv6 table is
    // still tried.
    std::ifstream v4("/proc/net/route");
    std::string line;
    std::getline(v4, line);  // header
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway;
        unsigned flags = 0;
        // std::hex affects only flags, since the fields before it are read as strings. A line cut
        // short leaves flags at 0 and is not counted.
        fields >> iface >> destination >> gateway >> std::hex >> flags;
        if (iface != "lo" && destination == "00000000" && (flags & 0x1u)) return true;
    }
    std::ifstream v6("/proc/net/ipv6_route");
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refs, use, flags, iface;
        // This table has no header line, so its first line is already a route. The interface comes
        // last, and an empty one means the line was too short.
        fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refs >> use >> flags >> iface;
        if (iface != "lo" && !iface.empty() && prefix == "00" && destination == std::string(32, '0')) return true;
    }
    return false;
}

// A version-4 UUID, made once per run: the game has no use for a lasting device id.
std::string runUuid() {
    // The static is initialised once, even with several threads, so each call in a run returns the
    // same text.
    static const std::string uuid = [] {
        std::random_device device;
        // Two 32-bit draws form the 64-bit seed. The cast comes before the shift because shifting
        // a 32-bit value by 32 is undefined.
        std::mt19937_64 gen((static_cast<std::uint64_t>(device()) << 32) ^ device());
        std::uint64_t hi = gen(), lo = gen();
        // The low 16 bits of hi are the third group, whose first digit holds the version: 9abc
        // becomes 4abc.
        hi = (hi & ~0xF000ull) | 0x4000ull;
        // The top two bits of lo become binary 10, so the fourth group starts with 8, 9, a or b:
        // f123 becomes b123.
        lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48);
        // The text takes 36 characters and a terminator, which fits in 40.
        char text[40];
        std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                      static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                      static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
        return std::string(text);
    }();
    return uuid;
}

void add(const char* cls, const char* method, const char* signature, engine::host::HostHandler handler) {
    HostRegistry::getInstance().registerStaticMethod(cls, method, signature, std::move(handler));
}

HostValue nothing(const HostCall&) { return {}; }
HostValue notReady(const HostCall&) { return boolean(false); }
// The method name comes from the call, so one handler can serve every show method and the log
// still tells them apart.
HostValue noAdNetwork(const HostCall& call) {
    engine::log::android(engine::log::Priority::Debug, kTag, "no ad network: %s", call.method.c_str());
    return {};
}

void installGeneralWrapper() {
    using namespace hostclass;
    // Signatures use the JNI form, arguments in parentheses and then the result: this one takes
    // nothing and returns a string.
    add(kCreativeWrapper, "getPackageName", "()Ljava/lang/String;",
        [](const HostCall&) { return HostValue(AppSettings::packageName()); });
    // notReady is used here simply because it answers false.
    add(kCreativeWrapper, "isTablet", "()Z", notReady);
    add(kCreativeWrapper, "hasInternetAccess", "()Z", [](const HostCall&) { return boolean(hasDefaultRoute()); });
    add(kCreativeWrapper, "getUUID", "()Ljava/lang/String;", [](const HostCall&) { return HostValue(runUuid()); });
    add(kCreativeWrapper, "getCountry", "()Ljava/lang/String;",
        [](const HostCall&) { return HostValue(AppSettings::country()); });
    add(kCreativeWrapper, "showRate", "()V", [](const HostCall&) {
        // The package name is appended directly, so the prefix must already end where the name
        // begins.
        UrlOpener::open(AppSettings::storeDetailsPrefix() + AppSettings::packageName());
        return HostValue{};
    });
    add(kCreativeWrapper, "showMore", "()V", [](const HostCall&) {
        UrlOpener::open(AppSettings::makerAppsUrl());
        return HostValue{};
    });
    add(kCreativeWrapper, "showMail", "()V", [](const HostCall&) {
        UrlOpener::openMail(AppSettings::supportMail());
        return HostValue{};
    });
    // The desktop has no share sheet and no toasts: both go to the log.
    add(kCreativeWrapper, "shareText", "(Ljava/lang/String;)V", [](const HostCall& call) {
        engine::log::android(engine::log::Priority::Info, kTag, "share: %s", stringArg(call, 0).c_str());
        return HostValue{};
    });
    // The signature carries an integer after the text; the handler does not read it.
    add(kCreativeWrapper, "showToast", "(Ljava/lang/String;I)V", [](const HostCall& call) {
        engine::log::android(engine::log::Priority::Info, kTag, "toast: %s", stringArg(call, 0).c_str());
        return HostValue{};
    });
}

void installAnalytics() {
    using namespace hostclass;
    // Both classes get the same handlers, so the log lines do not show which of them was called.
    for (const char* cls : {kFirebase, kAnalytics}) {
        add(cls, "logScreen", "(Ljava/lang/String;)V", [](const HostCall& call) {
            engine::log::android(engine::log::Priority::Info, kTag, "analytics screen: %s", stringArg(call, 0).c_str());
            return HostValue{};
        });
        add(cls, "logEvent", "(Ljava/lang/String;Ljava/lang/String;)V", [](const HostCall& call) {
            engine::log::android(engine::log::Priority::Info, kTag, "analytics event: %s / %s",
                                 stringArg(call, 0).c_str(), stringArg(call, 1).c_str());
            return HostValue{};
        });
    }
}

void installAdWrappers() {
    using namespace hostclass;
    for (const char* cls : {kAdMobBanner, kKidozBanner, kVmaxBanner}) {
        // Banners never load here, so hiding and moving them is nothing to do.
        add(cls, "hideBanner", "()V", nothing);
        add(cls, "showBanner", "()V", noAdNetwork);
        add(cls, "changeBannerToTop", "()V", nothing);
        add(cls, "changeBannerToBottom", "()V", nothing);
        // This compares pointers, not text; it works because cls was copied from the same constant
        // in the list above.
        if (cls != kVmaxBanner) {
            add(cls, "setBackdropVisibility", "(Z)V", nothing);
            add(cls, "isBannerReady", "()Z", notReady);
        }
    }
    for (const char* cls : {kAdMobInterstitial, kKidozInterstitial}) {
        add(cls, "isInterstitialReady", "()Z", notReady);
        add(cls, "showInterstitialAds", "(Z)V", noAdNetwork);
    }
    // The same method name was registered above with a boolean argument; the signature tells the
    // two forms apart.
    add(kAdMobInterstitial, "showInterstitialAds", "()V", noAdNetwork);
    add(kVmaxInterstitial, "isInterstitialReady", "()Z", notReady);
    add(kVmaxInterstitial, "showInterstitial", "()V", noAdNetwork);
    add(kVmaxInterstitial, "showInterstitialMust", "()V", noAdNetwork);
    add(kVmaxInterstitialVideo, "isInterstitialVideoAvailable", "()Z", notReady);
    add(kVmaxInterstitialVideo, "showInterstitialVideo", "()V", noAdNetwork);
    add(kAdMobRewardedVideo, "isRewardedVideoLoaded", "()Z", notReady);
    add(kAdMobRewardedVideo, "showRewardedVideo", "()V", noAdNetwork);
    add(kAdMobTriggeredAds, "isTriggeredAdsReady", "()Z", notReady);
    add(kAdMobTriggeredAds, "showTriggeredAds", "()V", noAdNetwork);
    for (const char* method : {"showCrossInterstitial", "showInterstitialID", "showInterstitialEN"})
        add(kChartboost, method, "()V", noAdNetwork);
}

}  // namespace

// The prefix is hidden before the handlers that open links and mail are registered, so none of
// them can run ahead of it.
void LinuxHost::install() {
    // The settings hold the console password: the browser and mail opener get none of them.
    engine::platform::UrlOpener::hideFromChildren(AppSettings::kEnvironmentPrefix);
    installGeneralWrapper();
    installAnalytics();
    installAdWrappers();
}
