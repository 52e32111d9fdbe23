#pragma once
// Base fixture of the game's tests: a fresh headless engine (see the harness), a
// recording host in place of the host application (nothing is opened for real), and
// the game's shared statics back at their start values.

#include <gtest/gtest.h>

#include <memory>

#include "core/CustomVar.h"
#include "core/GlobalVar.h"
#include "core/RuvelAudio.h"
#include "core/RuvelDebugger.h"
#include "core/RuvelRes.h"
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
    }

    std::unique_ptr<testsupport::Harness> h;
    testsupport::TestHost host;
};
