/*
 * Forwards each exported function to a static Java method, with the class taken from the hostclass
 * constants and the method given as a string. Most go through BridgeCall, whose template argument
 * names the result type; the last five take no arguments, return nothing and call HostHelper
 * directly. No state is kept here. The compiler cannot check the method strings, so a method
 * renamed on the Java side shows up only at run time.
 */
#include "core/Bridge.h"

#include "core/BridgeCall.h"

using namespace hostclass;
using engine::host::HostHelper;

extern "C" {

void showBanner() { BridgeCall::call(kVmaxBanner, "showBanner"); }
void hideBanner() { BridgeCall::call(kVmaxBanner, "hideBanner"); }
void changeBannerToTop() { BridgeCall::call(kVmaxBanner, "changeBannerToTop"); }
void changeBannerToBottom() { BridgeCall::call(kVmaxBanner, "changeBannerToBottom"); }
// Reaches the same host method as showCrossPromotion, which takes the direct route.
void showInterstitial() { BridgeCall::call(kChartboost, "showCrossInterstitial"); }
void showInterstitialID() { BridgeCall::call(kChartboost, "showInterstitialID"); }
void showInterstitialEN() { BridgeCall::call(kChartboost, "showInterstitialEN"); }
void showInterstitialVideo() { BridgeCall::call(kVmaxInterstitialVideo, "showInterstitialVideo"); }
bool isInterstitialVideoAvailable() {
    // JNI finds a method by name and full signature, return type included, so the template
    // argument has to match the Java declaration.
    return BridgeCall::call<bool>(kVmaxInterstitialVideo, "isInterstitialVideoAvailable");
}
// Asks the same host class that showRewardVideo plays from.
bool isRewardVideoAvailable() { return BridgeCall::call<bool>(kAdMobRewardedVideo, "isRewardedVideoLoaded"); }
void showCloseAds() { BridgeCall::call(kVmaxInterstitial, "showInterstitial"); }
// Differs from showCloseAds only in the host method; both use the general interstitial class.
void showCloseAdsMust() { BridgeCall::call(kVmaxInterstitial, "showInterstitialMust"); }
bool isTriggeredAdsReady() { return BridgeCall::call<bool>(kAdMobTriggeredAds, "isTriggeredAdsReady"); }
void showBannerAdmob() { BridgeCall::call(kAdMobBanner, "showBanner"); }
void showInterstitialAdmob() { BridgeCall::call(kAdMobInterstitial, "showInterstitialAds"); }

void logScreen(const char* name) { BridgeCall::call(kFirebase, "logScreen", name); }
// Sends its text as a screen name: the wrapper's own "logEvent" takes two strings.
void logEvent(const char* name) { BridgeCall::call(kFirebase, "logScreen", name); }
// This is the call that reaches Firebase's two-string logEvent; the function named logEvent does
// not.
void logAction(const char* category, const char* label) { BridgeCall::call(kFirebase, "logEvent", category, label); }
// The host methods have the same names as Firebase's, so only the class constant decides which
// service gets the entry.
void logScreenGA(const char* name) { BridgeCall::call(kAnalytics, "logScreen", name); }
void logEventGA(const char* category, const char* label) { BridgeCall::call(kAnalytics, "logEvent", category, label); }

// Asks the same host method as isInternetAvailable, so the answer is about the connection, not
// about a banner.
bool isBannerLoaded() { return BridgeCall::call<bool>(kCreativeWrapper, "hasInternetAccess"); }
// The C linkage affects only the exported name; a std::string result still needs a C++ caller.
std::string getUUID() { return BridgeCall::call<std::string>(kCreativeWrapper, "getUUID"); }
std::string getCountry() { return BridgeCall::call<std::string>(kCreativeWrapper, "getCountry"); }
bool isInternetAvailable() { return BridgeCall::call<bool>(kCreativeWrapper, "hasInternetAccess"); }
void displayToast(const char* text, int length) { BridgeCall::call(kCreativeWrapper, "showToast", text, length); }
void showMore() { BridgeCall::call(kCreativeWrapper, "showMore"); }
void showRate() { BridgeCall::call(kCreativeWrapper, "showRate"); }
void showMail() { BridgeCall::call(kCreativeWrapper, "showMail"); }
bool isAppInstalled(const char* app) { return BridgeCall::call<bool>(kCreativeWrapper, "isAppInstalled", app); }
void openOtherApps(const char* app) { BridgeCall::call(kCreativeWrapper, "openOtherApp", app); }
std::string getStringFromURL(const char* url) {
    return BridgeCall::call<std::string>(kCreativeWrapper, "getStringFromURL", url);
}
std::string getPackageName() { return BridgeCall::call<std::string>(kCreativeWrapper, "getPackageName"); }
// Goes to an activity class, while loginFB uses the Facebook wrapper.
void shareFB() { BridgeCall::call(kShareActivity, "share"); }
void loginFB() { BridgeCall::call(kFacebook, "login"); }
void showLoadingDialog(const char* title, const char* message) {
    BridgeCall::call(kCreativeWrapper, "showLoadingDialog", title, message);
}
void hideLoadingDialog() { BridgeCall::call(kCreativeWrapper, "hideLoadingDialog"); }
bool isTablet() { return BridgeCall::call<bool>(kCreativeWrapper, "isTablet"); }
int getVersionSDK() { return BridgeCall::call<int>(kCreativeWrapper, "getVersionSDK"); }
// The host returns a float, which is widened here; the double has no more precision than that.
double getAvailableMemory() { return BridgeCall::call<float>(kCreativeWrapper, "getAvailableMemory"); }
int getDeviceCapabilityCode() { return BridgeCall::call<int>(kCreativeWrapper, "getDeviceCapabilityCode"); }
void clearAllNotification() { BridgeCall::call(kNotificationActivity, "clearAllNotification"); }
void updateNotification(int id, const char* title, const char* message) {
    BridgeCall::call(kNotificationActivity, "updateNotification", id, title, message);
}
void showDialogUpdate(bool force) { BridgeCall::call(kCreativeWrapper, "showDialogUpdate", force); }
void copyScreenshot(const char* fullPath, const char* fileName) {
    // The arguments are passed by position, full path first; swapping two strings would still
    // compile.
    BridgeCall::call(kCreativeWrapper, "copyFileToSD", fullPath, fileName);
}

bool isGPGSignedIn() { return BridgeCall::call<bool>(kCreativePlayGames, "getSignedInGPGS"); }
void GPGOpenLeaderboard() { BridgeCall::call(kCreativePlayGames, "getLeaderboardGPGS"); }
void GPGSubmitScore(int score, const char* leaderboard) {
    BridgeCall::call(kCreativePlayGames, "submitScoreGPGS", score, leaderboard);
}
std::string GPGGetPlayerName() { return BridgeCall::call<std::string>(kCreativePlayGames, "getPlayerNameGPGS"); }
// Takes the same leaderboard id as GPGGetScore, whose plain int has no separate value for a score
// that is not loaded.
bool GPGIsScoreLoaded(const char* leaderboard) {
    return BridgeCall::call<bool>(kCreativePlayGames, "isScoreLoaded", leaderboard);
}
int GPGGetScore(const char* leaderboard) { return BridgeCall::call<int>(kCreativePlayGames, "getScore", leaderboard); }

// These calls pass only a class and a method name, so a host method that needs an argument or
// returns a result has to go through BridgeCall instead.
void showCrossPromotion() { HostHelper::callStaticVoidMethod(kChartboost, "showCrossInterstitial"); }
void showRewardVideo() { HostHelper::callStaticVoidMethod(kAdMobRewardedVideo, "showRewardedVideo"); }
void showTriggeredAds() { HostHelper::callStaticVoidMethod(kAdMobTriggeredAds, "showTriggeredAds"); }
void hideBannerAdmob() { HostHelper::callStaticVoidMethod(kAdMobBanner, "hideBanner"); }
void exitApp() { HostHelper::callStaticVoidMethod(kCreativeWrapper, "exit"); }

}  // extern "C"
