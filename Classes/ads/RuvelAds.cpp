/*
 * Turns each ad request into a call on a host wrapper, chosen from `_AdServiceID` at the moment of
 * the request, so a changed id takes effect with the next call. The plain banner commands share
 * one lookup; interstitials and videos switch for themselves, because method names and arguments
 * differ between networks. The flags and counters are static and are not reset here, and
 * `_allowBanner` carries the last banner decision over to the load reports that come in later.
 */
#include "ads/RuvelAds.h"

#include "core/Bridge.h"
#include "core/BridgeCall.h"

using namespace hostclass;

int RuvelAds::_AdServiceID = 0;
std::atomic<bool> RuvelAds::_allowBanner{true};
bool RuvelAds::_isFirstAd = true;
int RuvelAds::_crossInterstitialCounter = 0;
int RuvelAds::_intersititalCounter = 0;

namespace {

// The banner wrapper of a network id, or null when the id has none.
const char* bannerWrapper(int id) {
    switch (id) {
        case 0:
        case 3: return kAdMobBanner;
        case 1: return kVmaxBanner;
        case 2: return kKidozBanner;
        default: return nullptr;
    }
}

// For an id without a banner wrapper the command is silently dropped.
void callBanner(const char* method) {
    if (const char* wrapper = bannerWrapper(RuvelAds::_AdServiceID)) BridgeCall::call(wrapper, method);
}

bool isReady(const char* wrapper) { return BridgeCall::call<bool>(wrapper, "isInterstitialReady"); }

}  // namespace

void RuvelAds::hideBanner() {
    // Cleared before the host is called, and even when the id has no wrapper, so a load report
    // handled later hides the late banner.
    _allowBanner = false;
    callBanner("hideBanner");
}

void RuvelAds::showBanner() {
    hideBanner();
    // Must follow hideBanner, which clears the flag; left cleared, the new banner would be hidden
    // again by its own load report.
    _allowBanner = true;
    callBanner("showBanner");
}

bool RuvelAds::isBannerReady() {
    switch (_AdServiceID) {
        case 2: return BridgeCall::call<bool>(kKidozBanner, "isBannerReady");
        case 3: return BridgeCall::call<bool>(kAdMobBanner, "isBannerReady");
        default: return false;  // Vmax has no such query, and network 0 is not asked
    }
}

void RuvelAds::setBannerToTop() { callBanner("changeBannerToTop"); }
void RuvelAds::setBannerToBottom() { callBanner("changeBannerToBottom"); }

void RuvelAds::setBannerBackdropVisible(bool visible) {
    switch (_AdServiceID) {
        case 0:
        case 3: BridgeCall::call(kAdMobBanner, "setBackdropVisibility", visible); break;
        case 2: BridgeCall::call(kKidozBanner, "setBackdropVisibility", visible); break;
        default: break;  // Vmax has no backdrop
    }
}

bool RuvelAds::isInterstitialReady() {
    switch (_AdServiceID) {
        case 0: return isReady(kAdMobInterstitial);
        case 1: return isReady(kVmaxInterstitial);
        case 2: return isReady(kKidozInterstitial);
        case 3: return isReady(kAdMobInterstitial) || isReady(kKidozInterstitial);
        default: return false;
    }
}

void RuvelAds::showInterstitial(bool flag) {
    // The run's first request (usually the first visit of the topic map) is let pass
    // without an ad.
    if (_isFirstAd) {
        // Used up by the first request under any id, whether or not an ad was ready.
        _isFirstAd = false;
        return;
    }
    switch (_AdServiceID) {
        case 0: BridgeCall::call(kAdMobInterstitial, "showInterstitialAds", flag); break;
        case 1: BridgeCall::call(kVmaxInterstitial, "showInterstitial"); break;
        case 2: BridgeCall::call(kKidozInterstitial, "showInterstitialAds", flag); break;
        case 3:
            // With AdMob not ready, Kidoz gets the request without being asked, so the call goes
            // out even when neither is ready.
            BridgeCall::call(isReady(kAdMobInterstitial) ? kAdMobInterstitial : kKidozInterstitial,
                             "showInterstitialAds", flag);
            break;
        default: break;
    }
}

bool RuvelAds::isTriggeredAdsReady() { return BridgeCall::call<bool>(kAdMobTriggeredAds, "isTriggeredAdsReady"); }
void RuvelAds::showTriggeredAds() { BridgeCall::call(kAdMobTriggeredAds, "showTriggeredAds"); }

void RuvelAds::showCrossInterstitial() {
    // The counter holds the number of earlier requests: at 0 nothing shows, at 1 an ad is
    // requested, at 2 nothing, at 3 one again.
    if (_crossInterstitialCounter > 0 && _crossInterstitialCounter % 2 == 1)
        BridgeCall::call(kChartboost, "showCrossInterstitial");
    ++_crossInterstitialCounter;
}

bool RuvelAds::isInterstitialVideoAvailable() {
    switch (_AdServiceID) {
        case 1: return BridgeCall::call<bool>(kVmaxInterstitialVideo, "isInterstitialVideoAvailable");
        case 0:
        case 2:
        // For these networks a ready interstitial counts as the video.
        case 3: return isInterstitialReady();
        default: return false;
    }
}

void RuvelAds::showInterstitialVideo() {
    // Without a video an interstitial stands in, and that is the one request made.
    if (!isInterstitialVideoAvailable()) {
        // This can be swallowed as the run's first request, whereas the Vmax video below leaves
        // `_isFirstAd` untouched.
        showInterstitial(true);
        return;
    }
    switch (_AdServiceID) {
        case 1: BridgeCall::call(kVmaxInterstitialVideo, "showInterstitialVideo"); break;
        case 0:
        case 2:
        case 3: showInterstitial(true); break;
        default: break;
    }
}
