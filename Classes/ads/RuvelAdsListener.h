#pragma once
// What the ad networks report back. The host's ad wrappers call the exported native
// functions below on their own threads; each forwards to one handler here. The banner
// handlers run on the main thread (the callbacks queue them there), so their test of
// `_allowBanner` and the hide that may follow cannot interleave with the scenes'
// showBanner and hideBanner.

#include "host/HostObject.h"

namespace engine::host {
class HostEnv;
}

class RuvelAdsListener {
public:
    static void onInterstitialShown();
    static void onInterstitialDismissed();
    // A banner that loads, or fails to, while banners are not allowed is hidden again.
    static void onBannerLoaded();
    static void onBannerFailedToLoad();
};

// The native methods of the host's ad wrappers; the environment and class are not used.
extern "C" {
void Java_com_razuroverez_library_AmazonInterstitialAdsWrapper_onAmazonInterstitialShown(engine::host::HostEnv* env,
                                                                                         engine::host::jclass cls);
void Java_com_razuroverez_library_AmazonInterstitialAdsWrapper_onAmazonInterstitialDismissed(engine::host::HostEnv* env,
                                                                                             engine::host::jclass cls);
void Java_com_razuroverez_library_AdMobInterstitialAdsWrapper_onInterstitialShown(engine::host::HostEnv* env,
                                                                                  engine::host::jclass cls);
void Java_com_razuroverez_library_AdMobInterstitialAdsWrapper_onInterstitialDismissed(engine::host::HostEnv* env,
                                                                                      engine::host::jclass cls);
void Java_com_razuroverez_library_VmaxInterstitialWrapper_onInterstitialShown(engine::host::HostEnv* env,
                                                                              engine::host::jclass cls);
void Java_com_razuroverez_library_VmaxInterstitialWrapper_onInterstitialDismissed(engine::host::HostEnv* env,
                                                                                  engine::host::jclass cls);
void Java_com_razuroverez_library_ChartboostWrapper_onInterstitialShown(engine::host::HostEnv* env,
                                                                        engine::host::jclass cls);
void Java_com_razuroverez_library_ChartboostWrapper_onInterstitialDismissed(engine::host::HostEnv* env,
                                                                            engine::host::jclass cls);
void Java_com_razuroverez_library_InmobiInterstitialAdsWrapper_onInterstitialShown(engine::host::HostEnv* env,
                                                                                   engine::host::jclass cls);
void Java_com_razuroverez_library_InmobiInterstitialAdsWrapper_onInterstitialDismissed(engine::host::HostEnv* env,
                                                                                       engine::host::jclass cls);
void Java_com_razuroverez_library_KidozInterstitialAdsWrapper_onInterstitialShown(engine::host::HostEnv* env,
                                                                                  engine::host::jclass cls);
void Java_com_razuroverez_library_KidozInterstitialAdsWrapper_onInterstitialDismissed(engine::host::HostEnv* env,
                                                                                      engine::host::jclass cls);
void Java_com_razuroverez_library_AdMobBannerWrapper_onBannerLoaded(engine::host::HostEnv* env,
                                                                    engine::host::jclass cls);
void Java_com_razuroverez_library_AdMobBannerWrapper_onBannerNotLoaded(engine::host::HostEnv* env,
                                                                       engine::host::jclass cls);
void Java_com_razuroverez_library_InmobiBannerAdsWrapper_onBannerLoaded(engine::host::HostEnv* env,
                                                                        engine::host::jclass cls);
void Java_com_razuroverez_library_InmobiBannerAdsWrapper_onBannerNotLoaded(engine::host::HostEnv* env,
                                                                           engine::host::jclass cls);
void Java_com_razuroverez_library_KidozBannerWrapper_onBannerLoaded(engine::host::HostEnv* env,
                                                                    engine::host::jclass cls);
void Java_com_razuroverez_library_KidozBannerWrapper_onBannerNotLoaded(engine::host::HostEnv* env,
                                                                       engine::host::jclass cls);
}  // extern "C"
