// GlobalVar's host members, the share text, the screenshot path, links in the browser,
// the end of the application and the file-copy callback.

#include <cstdlib>
#include <functional>
#include <optional>
#include <variant>

#include "app/Application.h"
#include "app/Director.h"
#include "core/CreativeWrapperListener.h"
#include "core/GameFixture.h"
#include "host/HostEnv.h"
#include "support/TestHost.h"

using namespace engine;
using namespace engine::host;
using testsupport::TestHost;

namespace {

// Class paths use the slash form that the host is scripted with and records in full. A traced call
// keeps just the last segment, "CreativeWrapper".
constexpr const char* CW = "com/razuroverez/wrapper/CreativeWrapper";

using Result = std::variant<std::monostate, bool, std::string>;

// Gives the fixture an Application it can hold by value. The callbacks do no work, so what a test
// observes comes from the member it calls.
class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Sets or unsets one ZORVANPELKARO_ setting for a scope.
class ScopedSetting {
public:
    // Changes the environment at once and keeps what is needed to undo it. A null value removes
    // the variable, which is a different state from setting it to an empty string. The prefix is
    // added here, so "TWITTER_URL" becomes ZORVANPELKARO_TWITTER_URL.
    ScopedSetting(const std::string& name, const char* value) : _name("ZORVANPELKARO_" + name) {
        // The old value is copied into a string before the environment changes, because the
        // pointer from getenv may stop being valid after a later setenv or unsetenv.
        if (const char* old = std::getenv(_name.c_str())) _old = old;
        if (value)
            ::setenv(_name.c_str(), value, 1);
        else
            ::unsetenv(_name.c_str());
    }
    // Puts back the earlier state, including "not set at all". Two objects for one setting may
    // nest, since locals are destroyed in reverse order: the inner one restores what the outer one
    // set, then the outer one restores the original.
    ~ScopedSetting() {
        if (_old)
            ::setenv(_name.c_str(), _old->c_str(), 1);
        else
            ::unsetenv(_name.c_str());
    }

private:
    std::string _name;
    // Empty optional means the variable did not exist, which must stay distinct from a variable
    // holding an empty string.
    std::optional<std::string> _old;
};

// Texts come back in the order they were logged, so comparing the whole vector checks wording,
// number and sequence together. Nothing is cleared here; a test that checks in stages has to clear
// the captured log between them.
std::vector<std::string> hostHelperErrors() {
    std::vector<std::string> out;
    for (const auto& e : log::captured())
        if (e.tag == "HostHelper" && e.priority == log::Priority::Error) out.push_back(e.text);
    return out;
}

// The tests script the host through the base fixture, call one GlobalVar member, then read the
// recorded calls, launches or log lines.
class BridgeGlobalVarTest : public GameTest {
protected:
    // Runs after each test and fails it if the thread still holds a local reference. A test that
    // makes a reference itself must therefore delete it before it ends.
    void TearDown() override { EXPECT_EQ(HostEnv::current()->localRefCount(), 0u); }
    TestApp app;
};

// One loop serves the whole table: the host is scripted with the row's answer, the member is
// called, and both the converted result and the recorded call are compared.
TEST_F(BridgeGlobalVarTest, MembersReachTheirBridgeFunctions) {
    struct Case {
        const char* member;
        // Wrapping the call in Result lets void members share the table: their lambdas return an
        // empty Result, which equals the empty expected value.
        std::function<Result()> call;
        const char* method;
        const char* signature;
        HostValue answer;
        // Expected texts are written as std::string because a bare literal is a pointer, and with
        // older standard libraries a pointer converts to the variant's bool alternative instead.
        Result expected;
        std::vector<HostValue> args;
    };
    const HostValue yes = TestHost::boolean(1);
    const HostValue text = std::string("from host");
    const Case cases[] = {
        {"jniShowMail",
         [] {
             GlobalVar::jniShowMail();
             return Result{};
         },
         "showMail",
         "()V",
         {},
         {},
         {}},
        {"jniShowRate",
         [] {
             GlobalVar::jniShowRate();
             return Result{};
         },
         "showRate",
         "()V",
         {},
         {},
         {}},
        {"jniShowMore",
         [] {
             GlobalVar::jniShowMore();
             return Result{};
         },
         "showMore",
         "()V",
         {},
         {},
         {}},
        {"jniIsTablet", [] { return Result(GlobalVar::jniIsTablet()); }, "isTablet", "()Z", yes, true, {}},
        {"jniHasInternet",
         [] { return Result(GlobalVar::jniHasInternet()); },
         "hasInternetAccess",
         "()Z",
         yes,
         true,
         {}},
        {"jniOpenOtherApps",
         [] {
             GlobalVar::jniOpenOtherApps("other.app");
             return Result{};
         },
         "openOtherApp",
         "(Ljava/lang/String;)V",
         {},
         {},
         {std::string("other.app")}},
        {"jniDisplayToast",
         [] {
             GlobalVar::jniDisplayToast("hello", 2);
             // The integer argument in this row names its alternative, jint, so the comparison
             // checks the type the host received as well as the number 2.
             return Result{};
         },
         "showToast",
         "(Ljava/lang/String;I)V",
         {},
         {},
         {std::string("hello"), HostValue(std::in_place_type<jint>, 2)}},
        {"jniGetUUID",
         [] { return Result(GlobalVar::jniGetUUID()); },
         "getUUID",
         "()Ljava/lang/String;",
         text,
         std::string("from host"),
         {}},
        {"jniGetCountry",
         [] { return Result(GlobalVar::jniGetCountry()); },
         "getCountry",
         "()Ljava/lang/String;",
         text,
         std::string("from host"),
         {}},
        {"jniGetStringFromURL",
         [] { return Result(GlobalVar::jniGetStringFromURL("https://a.example/x")); },
         "getStringFromURL",
         "(Ljava/lang/String;)Ljava/lang/String;",
         text,
         std::string("from host"),
         {std::string("https://a.example/x")}},
        {"jniGetPackageName",
         [] { return Result(GlobalVar::jniGetPackageName()); },
         "getPackageName",
         "()Ljava/lang/String;",
         text,
         std::string("from host"),
         {}},
    };
    for (const Case& c : cases) {
        // Rows share the same assertions, so the member's name is what tells a reader which row
        // failed.
        SCOPED_TRACE(c.member);
        // The script and the call record are both reset, so that the previous row's answer cannot
        // serve this one and the count below covers a single call.
        host.resetScript();
        host.clearCalls();
        host.answer(CW, c.method, c.signature, c.answer);
        EXPECT_EQ(c.call(), c.expected);
        auto calls = host.calls();
        // This has to be an assertion that stops the test, as the lines after it index the first
        // call. A failure here also skips the remaining rows.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].classPath, CW);
        EXPECT_EQ(calls[0].method, c.method);
        EXPECT_EQ(calls[0].signature, c.signature);
        // Comparing the vectors covers the number, order, type and value of the arguments; an
        // empty list means the method takes none.
        EXPECT_EQ(calls[0].args, c.args);
    }
}

// The name is an empty string produced without a host call, so no answer needs to be scripted.
TEST_F(BridgeGlobalVarTest, GetNameAsksNobody) {
    EXPECT_EQ(GlobalVar::jniGetName(), "");
    EXPECT_TRUE(host.calls().empty());
}

TEST_F(BridgeGlobalVarTest, ShareTextIsTheStoreLinkOfThePackage) {
    // Removing the setting first keeps a value in the environment of the test run from replacing
    // the default prefix expected below.
    ScopedSetting prefix("STORE_DETAILS_PREFIX", nullptr);
    host.answer(CW, "getPackageName", "()Ljava/lang/String;", std::string("com.example.kids"));
    GlobalVar::jniShareApp();
    // The trace fixes the order: the package name is fetched first, then joined to the prefix and
    // handed to shareText as one string.
    EXPECT_EQ(host.trace(), (std::vector<std::string>{
                                "CreativeWrapper.getPackageName()Ljava/lang/String;",
                                "CreativeWrapper.shareText(Ljava/lang/String;)V "
                                "\"https://play.google.com/store/apps/details?id=com.example.kids\"",
                            }));

    // Clearing the calls leaves the script in place, so the package name is still answered in the
    // second round.
    host.clearCalls();
    ScopedSetting other("STORE_DETAILS_PREFIX", "https://store.example/details?id=");
    GlobalVar::jniShareApp();
    // Index 1 is the shareText call, after getPackageName at index 0. Using at() makes a missing
    // call throw instead of reading past the end.
    EXPECT_EQ(host.calls().at(1).args,
              std::vector<HostValue>{std::string("https://store.example/details?id=com.example.kids")});
}

TEST_F(BridgeGlobalVarTest, WithoutTheGeneralWrapperEveryAnswerIsTheDefault) {
    host.missingClass(CW);
    EXPECT_EQ(GlobalVar::jniGetPackageName(), "");
    EXPECT_FALSE(GlobalVar::jniIsTablet());
    // Each failed call logs two lines, the lookup failure and then the report. The class line
    // appears again for the second member, so a failed lookup is tried afresh.
    EXPECT_EQ(hostHelperErrors(),
              (std::vector<std::string>{
                  "Class not found: com/razuroverez/wrapper/CreativeWrapper",
                  "Failed to find static java method. Class name: com/razuroverez/wrapper/CreativeWrapper, method "
                  "name: getPackageName, signature: ()Ljava/lang/String; ",
                  "Class not found: com/razuroverez/wrapper/CreativeWrapper",
                  "Failed to find static java method. Class name: com/razuroverez/wrapper/CreativeWrapper, method "
                  "name: isTablet, signature: ()Z ",
              }));

    log::clearCaptured();
    // Sharing does not stop when the package name cannot be fetched: it carries on with shareText,
    // which fails too, hence four lines rather than two.
    GlobalVar::jniShareApp();
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(hostHelperErrors(),
              (std::vector<std::string>{
                  "Class not found: com/razuroverez/wrapper/CreativeWrapper",
                  "Failed to find static java method. Class name: com/razuroverez/wrapper/CreativeWrapper, method "
                  "name: getPackageName, signature: ()Ljava/lang/String; ",
                  "Class not found: com/razuroverez/wrapper/CreativeWrapper",
                  "Failed to find static java method. Class name: com/razuroverez/wrapper/CreativeWrapper, method "
                  "name: shareText, signature: (Ljava/lang/String;)V ",
              }));
}

TEST_F(BridgeGlobalVarTest, ScreenshotPathIsTheWritablePathAndTheName) {
    GlobalVar::jniCopyScreenshot("shot.png");
    auto calls = host.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "copyFileToSD");
    // Path and name are joined with no separator between them, so the writable path has to end
    // with one itself.
    EXPECT_EQ(calls[0].args, (std::vector<HostValue>{h->writablePath() + "shot.png", std::string("shot.png")}));
}

TEST_F(BridgeGlobalVarTest, ScreenshotNamesThatLeaveTheWritableFolderAreRefused) {
    // The names cover a parent step, an absolute path and both kinds of slash. "a..b" has no
    // separator at all and shows that two dots in a row are enough for a refusal.
    for (const char* name : {"../shot.png", "..", "dir/shot.png", "/etc/passwd", "dir\\shot.png", "a..b"}) {
        SCOPED_TRACE(name);
        log::clearCaptured();
        GlobalVar::jniCopyScreenshot(name);
        EXPECT_TRUE(host.calls().empty());
        EXPECT_EQ(hostHelperErrors(),
                  std::vector<std::string>{"copyScreenshot: refused a file name with a path in it"});
    }
}

TEST_F(BridgeGlobalVarTest, OnlyWebLinksReachTheBrowser) {
    GlobalVar::jniShowUrl("https://apps.example/page?id=1");
    GlobalVar::jniShowUrl("javascript:alert(1)");
    GlobalVar::jniShowUrl("file:///etc/passwd");
    GlobalVar::jniShowUrl("http://apps.example/");
    // Each launch is a program name and its arguments as separate strings, so the link stays one
    // argument. The two refused links leave no entry, and the accepted ones keep their order.
    EXPECT_EQ(host.launches(), (std::vector<std::vector<std::string>>{
                                   {"xdg-open", "https://apps.example/page?id=1"},
                                   {"xdg-open", "http://apps.example/"},
                               }));
    // The message quotes just the scheme, the part before the colon: "javascript:alert(1)" is
    // reported as "javascript".
    EXPECT_TRUE(h->logged("openURL: refused a \"javascript\" link"));
    EXPECT_TRUE(h->logged("openURL: refused a \"file\" link"));
    EXPECT_TRUE(host.calls().empty());  // the browser is the platform's, not the host's
}

TEST_F(BridgeGlobalVarTest, TheMakersPagesAreSettings) {
    struct Case {
        void (*open)();
        const char* setting;
        const char* defaultUrl;
    };
    const Case cases[] = {
        {GlobalVar::jniShowFB, "FACEBOOK_URL", "https://www.facebook.com/razuroverez"},
        {GlobalVar::jniShowTwitter, "TWITTER_URL", "https://twitter.com/razuroverez"},
        {GlobalVar::jniShowInstagram, "INSTAGRAM_URL", "https://www.instagram.com/razuroverez"},
        {GlobalVar::jniShowGooglePlus, "GOOGLE_PLUS_URL", "https://plus.google.com/+razuroverez"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Needed in each round, because the list of opened pages is compared whole and must hold
        // just this row's two.
        host.clearCalls();
        {
            ScopedSetting unset(c.setting, nullptr);
            c.open();
        }
        {
            // The second call follows in the same process with a new value, so the setting must be
            // read when the page is opened and not remembered from the first call.
            ScopedSetting set(c.setting, "https://pages.example/maker");
            c.open();
        }
        EXPECT_EQ(host.openedUrls(), (std::vector<std::string>{c.defaultUrl, "https://pages.example/maker"}));
    }
}

TEST_F(BridgeGlobalVarTest, ExitEndsTheAudioThenTheDirector) {
    GlobalVar::jniExitApp();
    EXPECT_EQ(h->audio().eventsOfKind(AudioEvent::Kind::End).size(), 1u);
    EXPECT_TRUE(Director::getInstance()->hasEnded());
    EXPECT_TRUE(host.calls().empty());  // the host's own "exit" plays no part
}

TEST_F(BridgeGlobalVarTest, VersionIsTheApplicationsOwn) {
    // The version is shared by the whole process, so it is saved here and put back below.
    // EXPECT_EQ does not leave the test, so a failed comparison still reaches the restoring line.
    std::string before = Application::getVersion();
    Application::setVersion("2.7.1");
    EXPECT_EQ(GlobalVar::jniGetVersion(), "2.7.1");
    Application::setVersion(before);
}

TEST_F(BridgeGlobalVarTest, FileCopyCallbackAcceptsAnyPathAndAnswersNothing) {
    HostEnv* env = HostEnv::current();
    // This reference belongs to the test. The callback is then called directly, once with it and
    // once with null, as both must be accepted.
    jstring path = env->newStringUTF("/sdcard/shot.png");
    Java_com_razuroverez_wrapper_CreativeWrapper_onCopyFileToSDSuccess(env, nullptr, path);
    Java_com_razuroverez_wrapper_CreativeWrapper_onCopyFileToSDSuccess(env, nullptr, nullptr);
    // The caller's reference stays the caller's to delete.
    EXPECT_EQ(env->localRefCount(), 1u);
    EXPECT_EQ(env->getStringUTF(path), "/sdcard/shot.png");
    // Without this the check in TearDown would find one reference left and fail the test.
    env->deleteLocalRef(path);
    EXPECT_TRUE(host.calls().empty());
    EXPECT_TRUE(hostHelperErrors().empty());
}

}  // namespace
