// GlobalVar's way to the host and the platform: rating, mail, other apps, sharing,
// device facts, links in the browser and the end of the application.

#include "app/Application.h"
#include "app/Director.h"
#include "audio/AudioEngine.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "core/AppSettings.h"
#include "core/Bridge.h"
#include "core/BridgeCall.h"
#include "core/GlobalVar.h"
#include "host/HostHelper.h"

using namespace engine;

void GlobalVar::jniShowMail() { showMail(); }
void GlobalVar::jniShowRate() { showRate(); }
void GlobalVar::jniShowMore() { showMore(); }

void GlobalVar::jniExitApp() {
    AudioEngine::end();
    Director::getInstance()->end();
}

bool GlobalVar::jniIsTablet() { return isTablet(); }

void GlobalVar::jniCopyScreenshot(const std::string& name) {
    // The name is joined to the writable path as it is, so it must not climb out of it.
    if (name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
        log::android(log::Priority::Error, host::HostHelper::kLogTag,
                     "copyScreenshot: refused a file name with a path in it");
        return;
    }
    std::string fullPath = FileUtils::getInstance().getWritablePath() + name;
    copyScreenshot(fullPath.c_str(), name.c_str());
}

void GlobalVar::jniShowUrl(const std::string& url) {
    // The platform's opener decides which links it opens; its answer is of no use here.
    if (Application* app = Application::getInstance())
        app->openURL(url);
    else
        log::engine("jniShowUrl: no application to open the link");
}

void GlobalVar::jniShowFB() { jniShowUrl(AppSettings::facebookUrl()); }
void GlobalVar::jniShowTwitter() { jniShowUrl(AppSettings::twitterUrl()); }
void GlobalVar::jniShowInstagram() { jniShowUrl(AppSettings::instagramUrl()); }
void GlobalVar::jniShowGooglePlus() { jniShowUrl(AppSettings::googlePlusUrl()); }

void GlobalVar::jniOpenOtherApps(const std::string& text) { openOtherApps(text.c_str()); }
void GlobalVar::jniDisplayToast(const std::string& text, int length) { displayToast(text.c_str(), length); }
bool GlobalVar::jniHasInternet() { return isInternetAvailable(); }
std::string GlobalVar::jniGetUUID() { return getUUID(); }
std::string GlobalVar::jniGetCountry() { return getCountry(); }
std::string GlobalVar::jniGetStringFromURL(const std::string& url) { return getStringFromURL(url.c_str()); }
std::string GlobalVar::jniGetName() { return {}; }
std::string GlobalVar::jniGetPackageName() { return getPackageName(); }

void GlobalVar::jniShareApp() {
    std::string text = AppSettings::storeDetailsPrefix() + jniGetPackageName();
    BridgeCall::call(hostclass::kCreativeWrapper, "shareText", text.c_str());
}

std::string GlobalVar::jniGetVersion() { return Application::getVersion(); }
