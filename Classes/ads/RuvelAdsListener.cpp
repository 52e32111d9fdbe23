/*
 * Receives the ad wrappers' reports and settles the race between a banner that is still loading
 * and a scene that has meanwhile hidden banners. Interstitial reports go straight to their
 * handlers on the calling thread, while banner reports pass through onMainThread first. The banner
 * handlers then compare the outcome with `RuvelAds::_allowBanner` as it stands when they run, not
 * as it stood when the host reported, so the latest show or hide decides.
 */
#include "ads/RuvelAdsListener.h"

#include "ads/RuvelAds.h"
#include "app/Director.h"
#include "scene/Scheduler.h"

// The interstitial handlers do nothing and run on whichever thread the wrapper called from. Code
// added here that touches scenes or RuvelAds state would first have to be queued through
// onMainThread, as the banner reports are.
void RuvelAdsListener::onInterstitialShown() {}
void RuvelAdsListener::onInterstitialDismissed() {}

// Example: a scene calls showBanner, then hideBanner before the banner has loaded. The load report
// finds the flag false and hides once more, which catches a banner that appeared after the first
// hide. With the flag true the banner is left alone.
void RuvelAdsListener::onBannerLoaded() {
    if (!RuvelAds::_allowBanner) RuvelAds::hideBanner();
}

void RuvelAdsListener::onBannerFailedToLoad() {
    // The hide goes to the wrapper of the current network id, whichever wrapper sent the report. A
    // failure while banners are allowed changes nothing and starts no new request.
    if (!RuvelAds::_allowBanner) RuvelAds::hideBanner();
}

namespace {
// Runs a banner handler on the main thread, after whatever the main thread is doing now.
void onMainThread(void (*handler)()) {
    // The handler is a plain function pointer without captured state, so nothing from the host's
    // call has to stay alive until it runs.
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(handler);
}
}  // namespace

extern "C" {

// The host finds these functions by their exported names, which spell out package, class and
// method; C linkage keeps the names unmangled. Renaming a wrapper class or its method on the host
// side therefore needs the same change here, or the call finds no function.
void Java_com_razuroverez_library_AmazonInterstitialAdsWrapper_onAmazonInterstitialShown(engine::host::HostEnv*,
                                                                                         engine::host::jclass) {
    RuvelAdsListener::onInterstitialShown();
}
void Java_com_razuroverez_library_AmazonInterstitialAdsWrapper_onAmazonInterstitialDismissed(engine::host::HostEnv*,
                                                                                             engine::host::jclass) {
    RuvelAdsListener::onInterstitialDismissed();
}
void Java_com_razuroverez_library_AdMobInterstitialAdsWrapper_onInterstitialShown(engine::host::HostEnv*,
                                                                                  engine::host::jclass) {
    RuvelAdsListener::onInterstitialShown();
}
void Java_com_razuroverez_library_AdMobInterstitialAdsWrapper_onInterstitialDismissed(engine::host::HostEnv*,
                                                                                      engine::host::jclass) {
    RuvelAdsListener::onInterstitialDismissed();
}
void Java_com_razuroverez_library_VmaxInterstitialWrapper_onInterstitialShown(engine::host::HostEnv*,
                                                                              engine::host::jclass) {
    RuvelAdsListener::onInterstitialShown();
}
void Java_com_razuroverez_library_VmaxInterstitialWrapper_onInterstitialDismissed(engine::host::HostEnv*,
                                                                                  engine::host::jclass) {
    RuvelAdsListener::onInterstitialDismissed();
}
// Cross interstitials report through the same handlers as the network interstitials, and no
// argument tells the handler which wrapper called.
void Java_com_razuroverez_library_ChartboostWrapper_onInterstitialShown(engine::host::HostEnv*, engine::host::jclass) {
    RuvelAdsListener::onInterstitialShown();
}
void Java_com_razuroverez_library_ChartboostWrapper_onInterstitialDismissed(engine::host::HostEnv*,
                                                                            engine::host::jclass) {
    RuvelAdsListener::onInterstitialDismissed();
}
void Java_com_razuroverez_library_InmobiInterstitialAdsWrapper_onInterstitialShown(engine::host::HostEnv*,
                                                                                   engine::host::jclass) {
    RuvelAdsListener::onInterstitialShown();
}
void Java_com_razuroverez_library_InmobiInterstitialAdsWrapper_onInterstitialDismissed(engine::host::HostEnv*,
                                                                                       engine::host::jclass) {
    RuvelAdsListener::onInterstitialDismissed();
}
// Kidoz interstitials are requested under network id 2 and as the fallback under id 3, so these
// reports can arrive while AdMob serves the banners.
void Java_com_razuroverez_library_KidozInterstitialAdsWrapper_onInterstitialShown(engine::host::HostEnv*,
                                                                                  engine::host::jclass) {
    RuvelAdsListener::onInterstitialShown();
}
void Java_com_razuroverez_library_KidozInterstitialAdsWrapper_onInterstitialDismissed(engine::host::HostEnv*,
                                                                                      engine::host::jclass) {
    RuvelAdsListener::onInterstitialDismissed();
}
// From here on the reports concern banners and are queued, because their handlers may call back
// into RuvelAds, whose other state is not atomic.
void Java_com_razuroverez_library_AdMobBannerWrapper_onBannerLoaded(engine::host::HostEnv*, engine::host::jclass) {
    onMainThread(RuvelAdsListener::onBannerLoaded);
}
// The host's "not loaded" report maps to the failure handler, here and for the other banner
// wrappers.
void Java_com_razuroverez_library_AdMobBannerWrapper_onBannerNotLoaded(engine::host::HostEnv*, engine::host::jclass) {
    onMainThread(RuvelAdsListener::onBannerFailedToLoad);
}
void Java_com_razuroverez_library_InmobiBannerAdsWrapper_onBannerLoaded(engine::host::HostEnv*, engine::host::jclass) {
    onMainThread(RuvelAdsListener::onBannerLoaded);
}
void Java_com_razuroverez_library_InmobiBannerAdsWrapper_onBannerNotLoaded(engine::host::HostEnv*,
                                                                           engine::host::jclass) {
    onMainThread(RuvelAdsListener::onBannerFailedToLoad);
}
void Java_com_razuroverez_library_KidozBannerWrapper_onBannerLoaded(engine::host::HostEnv*, engine::host::jclass) {
    onMainThread(RuvelAdsListener::onBannerLoaded);
}
// A failed load is queued like a successful one, so its test of the flag also runs on the main
// thread.
void Java_com_razuroverez_library_KidozBannerWrapper_onBannerNotLoaded(engine::host::HostEnv*, engine::host::jclass) {
    onMainThread(RuvelAdsListener::onBannerFailedToLoad);
}

}  // extern "C"
