#pragma once
// The ad facade: the one place where scenes ask the host's ad networks for banners,
// interstitials, triggered ads, interstitial videos and cross interstitials. The network
// id chooses the banner and interstitial wrappers:
//   0: AdMob   1: Vmax   2: Kidoz   3: AdMob banners, AdMob interstitials falling back on Kidoz
// and any other id reaches no network. Triggered ads always go to AdMob and cross
// interstitials to Chartboost.
//
// Called on the main thread; `_allowBanner` is also read by the banner callbacks' handling.

#include <atomic>

class RuvelAds {
public:
    static int _AdServiceID;
    // Whether a banner may be on screen: cleared by hideBanner, set by showBanner.
    static std::atomic<bool> _allowBanner;
    // True until the run's first interstitial request has been swallowed.
    static bool _isFirstAd;
    static int _crossInterstitialCounter;
    // Read by the star-result dialog; nothing here changes it.
    static int _intersititalCounter;

    static void hideBanner();
    // Hides first, so a banner shown twice is hidden and shown again.
    static void showBanner();
    static bool isBannerReady();
    static void setBannerToTop();
    static void setBannerToBottom();
    static void setBannerBackdropVisible(bool visible);

    static bool isInterstitialReady();
    static void showInterstitial(bool flag);

    static bool isTriggeredAdsReady();
    static void showTriggeredAds();

    // Every even-numbered request shows one.
    static void showCrossInterstitial();

    static bool isInterstitialVideoAvailable();
    static void showInterstitialVideo();
};
