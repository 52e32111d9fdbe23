#pragma once
// Ad facade tests: a fresh engine, a scripted host, and the facade's statics at their
// start values (restored afterwards).

#include "ads/RuvelAds.h"
#include "core/GameFixture.h"
#include "host/HostEnv.h"
#include "support/TestHost.h"

class AdsTest : public GameTest {
protected:
    AdsTest() { resetAds(); }
    ~AdsTest() override {
        resetAds();
        EXPECT_EQ(engine::host::HostEnv::current()->localRefCount(), 0u);
    }
    static void resetAds() {
        RuvelAds::_AdServiceID = 0;
        RuvelAds::_allowBanner = true;
        RuvelAds::_isFirstAd = true;
        RuvelAds::_crossInterstitialCounter = 0;
        RuvelAds::_intersititalCounter = 0;
    }
};
