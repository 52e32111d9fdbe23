#pragma once
// Base fixture of the game's tests: a fresh headless engine (see the harness), a
// recording host in place of the host application (nothing is opened for real), and
// the game's shared statics back at their start values.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ads/RuvelInternalAds.h"
#include "core/CustomVar.h"
#include "core/GlobalVar.h"
#include "core/RuvelAudio.h"
#include "core/RuvelDebugger.h"
#include "core/RuvelRes.h"
#include "net/HttpClient.h"
#include "support/Harness.h"
#include "support/TestHost.h"

class GameTest : public ::testing::Test {
protected:
    explicit GameTest(float frameWidth = 1366.f, float frameHeight = 768.f)
        : h(std::make_unique<testsupport::Harness>(frameWidth, frameHeight)) {
        resetGameState();
    }
    ~GameTest() override { resetGameState(); }

    static void resetGameState() {
        GlobalVar::winSize = {0.f, 0.f};
        GlobalVar::relativeSize = {0.f, 0.f};
        GlobalVar::language = 0;
        GlobalVar::resultsGame = GlobalVar::resultsScore = GlobalVar::resultsStar = 0;
        CustomVar::page = 1;
        RuvelRes::mode = 1;
        RuvelAudio::_autoLanguage = true;
        RuvelAudio::targetVolume = RuvelAudio::volumeNow = 1.f;
        RuvelAudio::difPerUpdate = 0.f;
        RuvelAudio::totalUpdate = 0;
        RuvelAudio::_EffectsID.clear();
        RuvelDebugger::TCPVerification = false;
        resetInternalAds();
    }

    // The cross-promotion service: its thread joined, its downloads and view logs dropped,
    // its statics at their start values. No test reaches the real service: the service
    // address is empty (nothing is sent) unless a test points it at its own server.
    static void resetInternalAds() {
        RuvelInternalAds::shutdown();
        engine::HttpClient::destroyInstance();
        ::setenv("ZORVANPELKARO_CROSS_PROMO_URL", "", 1);
        RuvelInternalAds::_packageName.clear();
        RuvelInternalAds::_platform.clear();
        RuvelInternalAds::_requestURL.clear();
        RuvelInternalAds::_jsonData.clear();
        RuvelInternalAds::_isDownloading.fill(false);
        RuvelInternalAds::_isFailedDownload = false;
        RuvelInternalAds::listDownloadOptions = RuvelInternalAds::defaultDownloadOptions(true);
        RuvelInternalAds::pictureDownloadOptions = RuvelInternalAds::defaultDownloadOptions(false);
        RuvelInternalAds::retryClock.reset();
        RuvelInternalAds::viewLogSender = nullptr;
        RuvelInternalAds::adsVector.clear();
        RuvelInternalAds::_titleID.clear();
        RuvelInternalAds::_titleEN.clear();
        RuvelInternalAds::_descriptionID.clear();
        RuvelInternalAds::_descriptionEN.clear();
        RuvelInternalAds::isShowingExitAds = false;
        RuvelInternalAds::shouldShowExitAds = true;
    }

    std::unique_ptr<testsupport::Harness> h;
    testsupport::TestHost host;
};
