/*
 * Checks that screen and action logging turn into static Java calls on one wrapper class. The
 * recording host answers in place of the real one, and its trace holds the method, signature and
 * arguments of each call.
 */
#include "core/RuvelAnalytics.h"

#include "core/GameFixture.h"
#include "host/HostEnv.h"
#include "support/TestHost.h"

using namespace engine::host;
using testsupport::TestHost;

namespace {

class RuvelAnalyticsTest : public GameTest {};

TEST_F(RuvelAnalyticsTest, ScreensAndButtonsGoToTheFirebaseWrapper) {
    RuvelAnalytics::logScreen("SceneMap");
    // The tab inside the name must reach the wrapper unchanged.
    RuvelAnalytics::logScreen("Game\tDeder Idade Raru");
    RuvelAnalytics::logAction("Button", "Review - Dialog Review");
    auto calls = host.calls();
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& c : calls) EXPECT_EQ(c.classPath, "com/razuroverez/library/FirebaseWrapper");
    EXPECT_EQ(host.trace(), (std::vector<std::string>{
                                "FirebaseWrapper.logScreen(Ljava/lang/String;)V \"SceneMap\"",
                                "FirebaseWrapper.logScreen(Ljava/lang/String;)V \"Game\tDeder Idade Raru\"",
                                "FirebaseWrapper.logEvent(Ljava/lang/String;Ljava/lang/String;)V \"Button\", "
                                "\"Review - Dialog Review\"",
                            }));
    // References created for the class and the strings must be released again, or they would pile
    // up with each logged event.
    EXPECT_EQ(HostEnv::current()->localRefCount(), 0u);
}

TEST_F(RuvelAnalyticsTest, WithoutTheWrapperScreensStillBuild) {
    // With the class gone, both calls must return normally, leaving only an error line that names
    // the method and signature.
    host.missingClass("com/razuroverez/library/FirebaseWrapper");
    RuvelAnalytics::logScreen("SceneMenu");
    RuvelAnalytics::logAction("Button", "Facebook");
    EXPECT_TRUE(host.calls().empty());
    EXPECT_TRUE(
        h->logged("Failed to find static java method. Class name: com/razuroverez/library/FirebaseWrapper, "
                  "method name: logScreen, signature: (Ljava/lang/String;)V "));
    EXPECT_TRUE(
        h->logged("Failed to find static java method. Class name: com/razuroverez/library/FirebaseWrapper, "
                  "method name: logEvent, signature: (Ljava/lang/String;Ljava/lang/String;)V "));
}

}  // namespace
