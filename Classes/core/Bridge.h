#pragma once
// The exported bridge to the host application's Java layer: each function calls one
// static method of one host class (through BridgeCall) and hands back its result. The
// names are exported unmangled; several differ from the host method they call.
//
// String arguments are zero-terminated UTF-8 and may be null (the host then gets an
// empty string); string results are owned by the caller.

#include <string>

// Host classes, in the slash form that lookups take.
namespace hostclass {
inline constexpr const char kVmaxBanner[] = "com/razuroverez/library/VmaxBannerWrapperNoAPI";
inline constexpr const char kChartboost[] = "com/razuroverez/library/ChartboostWrapper";
inline constexpr const char kVmaxInterstitialVideo[] = "com/razuroverez/library/VmaxInterstitialVideoWrapper";
inline constexpr const char kAdMobRewardedVideo[] = "com/razuroverez/library/AdMobRewardedVideoWrapper";
inline constexpr const char kVmaxInterstitial[] = "com/razuroverez/library/VmaxInterstitialWrapper";
inline constexpr const char kAdMobTriggeredAds[] = "com/razuroverez/library/AdMobTriggeredAdsWrapper";
inline constexpr const char kAdMobBanner[] = "com/razuroverez/library/AdMobBannerWrapper";
inline constexpr const char kAdMobInterstitial[] = "com/razuroverez/library/AdMobInterstitialAdsWrapper";
inline constexpr const char kKidozBanner[] = "com/razuroverez/library/KidozBannerWrapper";
inline constexpr const char kKidozInterstitial[] = "com/razuroverez/library/KidozInterstitialAdsWrapper";
inline constexpr const char kFirebase[] = "com/razuroverez/library/FirebaseWrapper";
inline constexpr const char kAnalytics[] = "com/razuroverez/library/AnalyticsWrapper";
inline constexpr const char kFacebook[] = "com/razuroverez/library/FacebookWrapper";
inline constexpr const char kCreativeWrapper[] = "com/razuroverez/wrapper/CreativeWrapper";
inline constexpr const char kCreativePlayGames[] = "com/razuroverez/wrapper/CreativePlayGames";
inline constexpr const char kNotificationActivity[] = "com/razuroverez/korintapelusa/AppActivity";
inline constexpr const char kShareActivity[] = "com/vaskirplay/sentavopuzzle/AppActivity";
}  // namespace hostclass

extern "C" {

// Banners, interstitials, videos and triggered ads of the ad networks
void showBanner();
void hideBanner();
void changeBannerToTop();
void changeBannerToBottom();
void showInterstitial();
void showInterstitialID();
void showInterstitialEN();
void showInterstitialVideo();
bool isInterstitialVideoAvailable();
bool isRewardVideoAvailable();
void showCloseAds();
void showCloseAdsMust();
bool isTriggeredAdsReady();
void showBannerAdmob();
void showInterstitialAdmob();

// Analytics
void logScreen(const char* name);
void logEvent(const char* name);
void logAction(const char* category, const char* label);
void logScreenGA(const char* name);
void logEventGA(const char* category, const char* label);

// The general wrapper: device facts, rating, mail, other apps, toast, dialogs
bool isBannerLoaded();
std::string getUUID();
std::string getCountry();
bool isInternetAvailable();
void displayToast(const char* text, int length);
void showMore();
void showRate();
void showMail();
bool isAppInstalled(const char* app);
void openOtherApps(const char* app);
std::string getStringFromURL(const char* url);
std::string getPackageName();
void shareFB();
void loginFB();
void showLoadingDialog(const char* title, const char* message);
void hideLoadingDialog();
bool isTablet();
int getVersionSDK();
double getAvailableMemory();
int getDeviceCapabilityCode();
void clearAllNotification();
void updateNotification(int id, const char* title, const char* message);
void showDialogUpdate(bool force);
void copyScreenshot(const char* fullPath, const char* fileName);

// Game services
bool isGPGSignedIn();
void GPGOpenLeaderboard();
void GPGSubmitScore(int score, const char* leaderboard);
std::string GPGGetPlayerName();
bool GPGIsScoreLoaded(const char* leaderboard);
int GPGGetScore(const char* leaderboard);

// Through the engine's plain ()V call
void showCrossPromotion();
void showRewardVideo();
void showTriggeredAds();
void hideBannerAdmob();
void exitApp();

}  // extern "C"
