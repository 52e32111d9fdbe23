// The 55 exported bridge functions against a scripted host: each reaches exactly its
// host method with its arguments, converts the answer, and releases what it made.

#include "core/Bridge.h"

#include <functional>
#include <set>
#include <variant>

#include "core/GameFixture.h"
#include "host/HostEnv.h"
#include "host/HostSignature.h"
#include "support/TestHost.h"

using namespace engine;
using namespace engine::host;
using testsupport::TestHost;

namespace {

// What a bridge function hands back, in one type for the table.
using Result = std::variant<std::monostate, bool, int, double, std::string>;
using Invoke = std::function<Result(const char* first, const char* second)>;

// Adapts a lambda to the table's common signature. The lambdas take both strings and use what they
// need, and a function with no result yields the empty alternative. The branch has to be if
// constexpr inside a template: for a void call the other branch would build a Result from nothing
// and fail to compile.
template <class F>
Invoke wrap(F f) {
    return [f](const char* a, const char* b) -> Result {
        if constexpr (std::is_void_v<decltype(f(a, b))>) {
            f(a, b);
            return {};
        } else {
            // The function's own return type selects the alternative, so a bridge function that
            // returned int where the table expects double would compare unequal.
            return Result(f(a, b));
        }
    };
}

// Short makers for the values in the table. Each one fixes the alternative it stores, since
// comparing two values checks the stored type first and then the content.
HostValue S(const char* s) { return HostValue(std::string(s)); }
HostValue I(jint i) { return HostValue(std::in_place_type<jint>, i); }
HostValue Z(bool b) { return TestHost::boolean(b ? 1 : 0); }

// Full class paths, as the host records them. Several rows share one class, and the tests compare
// the path for each row separately.
constexpr const char* VB = "com/razuroverez/library/VmaxBannerWrapperNoAPI";
constexpr const char* CB = "com/razuroverez/library/ChartboostWrapper";
constexpr const char* VIV = "com/razuroverez/library/VmaxInterstitialVideoWrapper";
constexpr const char* ARV = "com/razuroverez/library/AdMobRewardedVideoWrapper";
constexpr const char* VI = "com/razuroverez/library/VmaxInterstitialWrapper";
constexpr const char* ATA = "com/razuroverez/library/AdMobTriggeredAdsWrapper";
constexpr const char* AB = "com/razuroverez/library/AdMobBannerWrapper";
constexpr const char* AI = "com/razuroverez/library/AdMobInterstitialAdsWrapper";
constexpr const char* FW = "com/razuroverez/library/FirebaseWrapper";
constexpr const char* AW = "com/razuroverez/library/AnalyticsWrapper";
constexpr const char* FBW = "com/razuroverez/library/FacebookWrapper";
constexpr const char* CW = "com/razuroverez/wrapper/CreativeWrapper";
constexpr const char* PG = "com/razuroverez/wrapper/CreativePlayGames";
// This path and the next end in the same segment, AppActivity, but lie in different packages.
// Comparing the full path is what tells them apart, as a traced call shows just the last segment.
constexpr const char* NA = "com/razuroverez/korintapelusa/AppActivity";
constexpr const char* SA = "com/vaskirplay/sentavopuzzle/AppActivity";
// A class type in a JNI signature is written as L, the slash path and a closing semicolon. The
// primitive types in the table are single letters.
constexpr const char* STR = "Ljava/lang/String;";

// One row describes a bridge function completely: how to call it and what the host must see. The
// tests below derive the scripted answer, the expected result, the default and the expected log
// lines from these fields, so a new function needs a row and no test code of its own.
struct Row {
    const char* function;
    // Takes the two strings, so a test can pass nulls through the same row. Numbers and booleans
    // are fixed inside the lambda and must match those in args.
    Invoke invoke;
    const char* classPath;
    // The host's name may differ from the exported one, as with exitApp and "exit", and two
    // functions may share a method, as showInterstitial and showCrossPromotion do.
    const char* method;
    std::string signature;
    // As the host receives them when the strings passed are "first" and "second".
    std::vector<HostValue> args;
};

// Joins the argument types without separators, as JNI requires. With STR and "I" as arguments and
// "V" as result it gives "(Ljava/lang/String;I)V"; with no arguments and STR it gives
// "()Ljava/lang/String;".
std::string sig(std::initializer_list<const char*> args, const char* result) {
    std::string s = "(";
    for (const char* a : args) s += a;
    return s + ")" + result;
}

const std::vector<Row>& rows() {
    // Built on the first call and kept until the program ends, so the references handed out stay
    // valid and the tests share one table.
    static const std::vector<Row> table = {
        {"showBanner", wrap([](auto, auto) { showBanner(); }), VB, "showBanner", "()V", {}},
        {"hideBanner", wrap([](auto, auto) { hideBanner(); }), VB, "hideBanner", "()V", {}},
        {"changeBannerToTop", wrap([](auto, auto) { changeBannerToTop(); }), VB, "changeBannerToTop", "()V", {}},
        {"changeBannerToBottom",
         wrap([](auto, auto) { changeBannerToBottom(); }),
         VB,
         "changeBannerToBottom",
         "()V",
         {}},
        {"showInterstitial", wrap([](auto, auto) { showInterstitial(); }), CB, "showCrossInterstitial", "()V", {}},
        {"showInterstitialID", wrap([](auto, auto) { showInterstitialID(); }), CB, "showInterstitialID", "()V", {}},
        {"showInterstitialEN", wrap([](auto, auto) { showInterstitialEN(); }), CB, "showInterstitialEN", "()V", {}},
        {"showInterstitialVideo",
         wrap([](auto, auto) { showInterstitialVideo(); }),
         VIV,
         "showInterstitialVideo",
         "()V",
         {}},
        {"isInterstitialVideoAvailable",
         wrap([](auto, auto) { return isInterstitialVideoAvailable(); }),
         VIV,
         "isInterstitialVideoAvailable",
         "()Z",
         {}},
        {"isRewardVideoAvailable",
         wrap([](auto, auto) { return isRewardVideoAvailable(); }),
         ARV,
         "isRewardedVideoLoaded",
         "()Z",
         {}},
        {"showCloseAds", wrap([](auto, auto) { showCloseAds(); }), VI, "showInterstitial", "()V", {}},
        {"showCloseAdsMust", wrap([](auto, auto) { showCloseAdsMust(); }), VI, "showInterstitialMust", "()V", {}},
        {"isTriggeredAdsReady",
         wrap([](auto, auto) { return isTriggeredAdsReady(); }),
         ATA,
         "isTriggeredAdsReady",
         "()Z",
         {}},
        {"showBannerAdmob", wrap([](auto, auto) { showBannerAdmob(); }), AB, "showBanner", "()V", {}},
        {"showInterstitialAdmob",
         wrap([](auto, auto) { showInterstitialAdmob(); }),
         AI,
         "showInterstitialAds",
         "()V",
         {}},
        {"logScreen", wrap([](auto a, auto) { logScreen(a); }), FW, "logScreen", sig({STR}, "V"), {S("first")}},
        {"logEvent", wrap([](auto a, auto) { logEvent(a); }), FW, "logScreen", sig({STR}, "V"), {S("first")}},
        {"logAction",
         wrap([](auto a, auto b) { logAction(a, b); }),
         FW,
         "logEvent",
         sig({STR, STR}, "V"),
         {S("first"), S("second")}},
        {"logScreenGA", wrap([](auto a, auto) { logScreenGA(a); }), AW, "logScreen", sig({STR}, "V"), {S("first")}},
        {"logEventGA",
         wrap([](auto a, auto b) { logEventGA(a, b); }),
         AW,
         "logEvent",
         sig({STR, STR}, "V"),
         {S("first"), S("second")}},
        {"isBannerLoaded", wrap([](auto, auto) { return isBannerLoaded(); }), CW, "hasInternetAccess", "()Z", {}},
        {"getUUID", wrap([](auto, auto) { return getUUID(); }), CW, "getUUID", sig({}, STR), {}},
        {"getCountry", wrap([](auto, auto) { return getCountry(); }), CW, "getCountry", sig({}, STR), {}},
        {"isInternetAvailable",
         wrap([](auto, auto) { return isInternetAvailable(); }),
         CW,
         "hasInternetAccess",
         "()Z",
         {}},
        {"displayToast",
         wrap([](auto a, auto) { displayToast(a, 3); }),
         CW,
         "showToast",
         sig({STR, "I"}, "V"),
         {S("first"), I(3)}},
        {"showMore", wrap([](auto, auto) { showMore(); }), CW, "showMore", "()V", {}},
        {"showRate", wrap([](auto, auto) { showRate(); }), CW, "showRate", "()V", {}},
        {"showMail", wrap([](auto, auto) { showMail(); }), CW, "showMail", "()V", {}},
        {"isAppInstalled",
         wrap([](auto a, auto) { return isAppInstalled(a); }),
         CW,
         "isAppInstalled",
         sig({STR}, "Z"),
         {S("first")}},
        {"openOtherApps",
         wrap([](auto a, auto) { openOtherApps(a); }),
         CW,
         "openOtherApp",
         sig({STR}, "V"),
         {S("first")}},
        {"getStringFromURL",
         wrap([](auto a, auto) { return getStringFromURL(a); }),
         CW,
         "getStringFromURL",
         sig({STR}, STR),
         {S("first")}},
        {"getPackageName", wrap([](auto, auto) { return getPackageName(); }), CW, "getPackageName", sig({}, STR), {}},
        {"shareFB", wrap([](auto, auto) { shareFB(); }), SA, "share", "()V", {}},
        {"loginFB", wrap([](auto, auto) { loginFB(); }), FBW, "login", "()V", {}},
        {"showLoadingDialog",
         wrap([](auto a, auto b) { showLoadingDialog(a, b); }),
         CW,
         "showLoadingDialog",
         sig({STR, STR}, "V"),
         {S("first"), S("second")}},
        {"hideLoadingDialog", wrap([](auto, auto) { hideLoadingDialog(); }), CW, "hideLoadingDialog", "()V", {}},
        {"isTablet", wrap([](auto, auto) { return isTablet(); }), CW, "isTablet", "()Z", {}},
        {"getVersionSDK", wrap([](auto, auto) { return getVersionSDK(); }), CW, "getVersionSDK", "()I", {}},
        {"getAvailableMemory",
         wrap([](auto, auto) { return getAvailableMemory(); }),
         CW,
         "getAvailableMemory",
         "()F",
         {}},
        {"getDeviceCapabilityCode",
         wrap([](auto, auto) { return getDeviceCapabilityCode(); }),
         CW,
         "getDeviceCapabilityCode",
         "()I",
         {}},
        {"clearAllNotification",
         wrap([](auto, auto) { clearAllNotification(); }),
         NA,
         "clearAllNotification",
         "()V",
         {}},
        {"updateNotification",
         wrap([](auto a, auto b) { updateNotification(7, a, b); }),
         NA,
         "updateNotification",
         sig({"I", STR, STR}, "V"),
         {I(7), S("first"), S("second")}},
        {"showDialogUpdate",
         wrap([](auto, auto) { showDialogUpdate(true); }),
         CW,
         "showDialogUpdate",
         "(Z)V",
         {Z(true)}},
        {"copyScreenshot",
         wrap([](auto a, auto b) { copyScreenshot(a, b); }),
         CW,
         "copyFileToSD",
         sig({STR, STR}, "V"),
         {S("first"), S("second")}},
        {"isGPGSignedIn", wrap([](auto, auto) { return isGPGSignedIn(); }), PG, "getSignedInGPGS", "()Z", {}},
        {"GPGOpenLeaderboard", wrap([](auto, auto) { GPGOpenLeaderboard(); }), PG, "getLeaderboardGPGS", "()V", {}},
        {"GPGSubmitScore",
         wrap([](auto a, auto) { GPGSubmitScore(-5, a); }),
         PG,
         "submitScoreGPGS",
         sig({"I", STR}, "V"),
         {I(-5), S("first")}},
        {"GPGGetPlayerName",
         wrap([](auto, auto) { return GPGGetPlayerName(); }),
         PG,
         "getPlayerNameGPGS",
         sig({}, STR),
         {}},
        {"GPGIsScoreLoaded",
         wrap([](auto a, auto) { return GPGIsScoreLoaded(a); }),
         PG,
         "isScoreLoaded",
         sig({STR}, "Z"),
         {S("first")}},
        {"GPGGetScore",
         wrap([](auto a, auto) { return GPGGetScore(a); }),
         PG,
         "getScore",
         sig({STR}, "I"),
         {S("first")}},
        {"showCrossPromotion", wrap([](auto, auto) { showCrossPromotion(); }), CB, "showCrossInterstitial", "()V", {}},
        {"showRewardVideo", wrap([](auto, auto) { showRewardVideo(); }), ARV, "showRewardedVideo", "()V", {}},
        {"showTriggeredAds", wrap([](auto, auto) { showTriggeredAds(); }), ATA, "showTriggeredAds", "()V", {}},
        {"hideBannerAdmob", wrap([](auto, auto) { hideBannerAdmob(); }), AB, "hideBanner", "()V", {}},
        {"exitApp", wrap([](auto, auto) { exitApp(); }), CW, "exit", "()V", {}},
    };
    return table;
}

// The result kind is read from the signature itself, so a row cannot state two kinds that
// disagree. The parsed value is used without a check, so a row's signature must be well formed.
HostType resultType(const Row& row) { return HostSignature::parse(row.signature)->result; }

// The host's answer for a row, and what the bridge must make of it.
HostValue hostAnswer(const Row& row) {
    // Each answer differs from the default for its type: 1 against false, -42 against 0, 0.1
    // against 0.0, "answer" against an empty string. A bridge function that dropped the answer
    // would be noticed.
    switch (resultType(row)) {
        case HostType::Boolean: return TestHost::boolean(1);
        case HostType::Int: return I(-42);
        // The nearest float to 0.1 is not the nearest double to 0.1, so this value shows how the
        // conversion was done.
        case HostType::Float: return HostValue(std::in_place_type<jfloat>, 0.1f);
        case HostType::String: return S("answer");
        default: return {};
    }
}

// Must stay in step with hostAnswer: a change to a value there needs the same change here.
Result converted(const Row& row) {
    switch (resultType(row)) {
        case HostType::Boolean: return true;
        case HostType::Int: return -42;
        // The cast widens the same float constant, which keeps its value exactly. Writing 0.1 here
        // would name a different double and the comparison would fail.
        case HostType::Float: return static_cast<double>(0.1f);
        case HostType::String: return std::string("answer");
        default: return {};
    }
}

// What a caller gets when the host gave no usable answer. A text result is an empty string,
// whereas a void function yields the empty alternative; the two do not compare equal.
Result defaultResult(const Row& row) {
    switch (resultType(row)) {
        case HostType::Boolean: return false;
        case HostType::Int: return 0;
        case HostType::Float: return 0.0;
        case HostType::String: return std::string();
        default: return {};
    }
}

std::size_t stringArgs(const Row& row) {
    std::size_t n = 0;
    // The test for a string is a bool that adds 0 or 1. For updateNotification the arguments are
    // 7, "first" and "second", which gives 2.
    for (const HostValue& v : row.args) n += std::holds_alternative<std::string>(v);
    return n;
}

// Text for failure messages. Strings are put in quotes so that an empty one can be told from
// "nothing".
std::string show(const Result& r) {
    // std::visit needs an overload for each alternative, so a type added to Result has to be added
    // here as well.
    struct V {
        std::string operator()(std::monostate) const { return "nothing"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        // to_string prints six decimals, so a widened 0.1f and a plain 0.1 both appear as 0.100000
        // in a message although they compare unequal.
        std::string operator()(double d) const { return std::to_string(d); }
        std::string operator()(const std::string& s) const { return '"' + s + '"'; }
    };
    return std::visit(V{}, r);
}

// Keeps the logged order and filters on both tag and priority, so messages from other sources do
// not disturb the exact comparisons.
std::vector<std::string> hostHelperErrors() {
    std::vector<std::string> out;
    for (const auto& e : log::captured())
        if (e.tag == "HostHelper" && e.priority == log::Priority::Error) out.push_back(e.text);
    return out;
}

// The closing space is part of the logged text, and the tests compare whole lines, so it must
// stay.
std::string report(const Row& row) {
    return std::string("Failed to find static java method. Class name: ") + row.classPath +
           ", method name: " + row.method + ", signature: " + row.signature + " ";
}

// The loops follow one pattern: call fresh, script the host for the row, call run, then compare
// the result, the recorded calls and the log.
class BridgeTest : public GameTest {
protected:
    // Calls the row's function and checks that the thread holds no reference afterwards.
    Result run(const Row& row, const char* a = "first", const char* b = "second") {
        Result r = row.invoke(a, b);
        // These checks sit in the helper so that success, failed lookup, host exception and null
        // input are all held to them. They use EXPECT because the ASSERT forms return without a
        // value and cannot stand in a function that returns one.
        EXPECT_EQ(HostEnv::current()->localRefCount(), 0u) << row.function;
        EXPECT_FALSE(HostEnv::current()->exceptionCheck()) << row.function;
        return r;
    }
    // Clears the three things a row leaves behind: scripted behaviour, recorded calls and log
    // lines. It has to come before the row's scripting, which it would otherwise wipe out.
    void fresh() {
        host.resetScript();
        host.clearCalls();
        log::clearCaptured();
    }
};

TEST_F(BridgeTest, TheTableHasEveryExportedFunctionOnce) {
    std::set<std::string> names;
    // The set drops repeated names, so it is as large as the table exactly when no name occurs
    // twice. The fixed count below must change whenever a row is added or removed.
    for (const Row& row : rows()) names.insert(row.function);
    EXPECT_EQ(rows().size(), 55u);
    EXPECT_EQ(names.size(), rows().size());
}

TEST_F(BridgeTest, EachFunctionCallsItsHostMethodOnceAndConvertsTheAnswer) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.function);
        fresh();
        host.answer(row.classPath, row.method, row.signature, hostAnswer(row));
        // The counter of references made is not reset between rows, so the start value is kept and
        // the difference taken after the call.
        std::uint64_t madeBefore = HostEnv::localRefsMade();

        Result r = run(row);

        auto calls = host.calls();
        // Stops the test when the count is wrong, because the following lines read the first
        // element.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].classPath, row.classPath);
        EXPECT_EQ(calls[0].method, row.method);
        EXPECT_EQ(calls[0].signature, row.signature);
        EXPECT_EQ(calls[0].args, row.args) << calls[0].brief();
        EXPECT_EQ(r, converted(row)) << show(r);
        // The class, one string per string argument and the returned string: all made, all released.
        std::size_t expectedRefs = 1 + stringArgs(row) + (resultType(row) == HostType::String ? 1 : 0);
        // Counts references made, while run checks that none remain. showBanner needs 1, for the
        // class; updateNotification needs 3, the class and two strings; getStringFromURL also
        // needs 3, the class, its argument and the returned string.
        EXPECT_EQ(HostEnv::localRefsMade() - madeBefore, expectedRefs);
        EXPECT_TRUE(hostHelperErrors().empty());
    }
}

TEST_F(BridgeTest, AMissingClassOrMethodGivesTheReportAndTheDefault) {
    // Both failures go through the same loop, as they differ in the first log line alone: the
    // default result and the closing report are the same.
    for (bool classMissing : {true, false}) {
        for (const Row& row : rows()) {
            SCOPED_TRACE(std::string(row.function) + (classMissing ? ", class missing" : ", method missing"));
            fresh();
            if (classMissing)
                host.missingClass(row.classPath);
            else
                host.missingMethod(row.classPath, row.method, row.signature);

            Result r = run(row);

            // The lookup fails before anything is invoked, so the host records no call.
            EXPECT_TRUE(host.calls().empty());
            EXPECT_EQ(r, defaultResult(row)) << show(r);
            std::string lookupLine = classMissing ? std::string("Class not found: ") + row.classPath
                                                  : std::string("Static method not found: ") + row.classPath + "." +
                                                        row.method + " " + row.signature;
            // The lookup's own line comes first and the report second. For getVersionSDK with its
            // method missing, the first line ends in "CreativeWrapper.getVersionSDK ()I". With the
            // class missing there is no method line, as the method is not looked up.
            EXPECT_EQ(hostHelperErrors(), (std::vector<std::string>{lookupLine, report(row)}));
        }
    }
}

// Unlike a failed lookup, the method is found and entered here, so one call is recorded. Then run
// checks that no exception is still pending, since JNI permits few calls while one is.
TEST_F(BridgeTest, AHostExceptionIsClearedAndGivesTheDefault) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.function);
        fresh();
        host.throwFrom(row.classPath, row.method, row.signature, "boom");

        Result r = run(row);

        EXPECT_EQ(host.calls().size(), 1u);
        EXPECT_EQ(r, defaultResult(row)) << show(r);
        // One line is expected, and it names the exception class and message where the lookup
        // report gives the signature.
        EXPECT_EQ(hostHelperErrors(), std::vector<std::string>{
                                          std::string("Exception in static java method. Class name: ") + row.classPath +
                                          ", method name: " + row.method + ": java/lang/RuntimeException: boom"});
    }
}

TEST_F(BridgeTest, NullStringsBecomeEmptyBothWays) {
    for (const Row& row : rows()) {
        bool stringResult = resultType(row) == HostType::String;
        // Rows with no string in either direction have nothing to test here and are skipped.
        if (!stringArgs(row) && !stringResult) continue;
        SCOPED_TRACE(row.function);
        fresh();
        // Scripts a null reference as the returned string; the bridge must turn it into an empty
        // std::string. Rows that return something else need no answer, because their result is not
        // compared.
        if (stringResult) host.answer(row.classPath, row.method, row.signature, HostValue{});  // null

        // Both strings are null even for functions that use just one; the lambda ignores the
        // other.
        Result r = run(row, nullptr, nullptr);

        // Starts from the row's arguments and empties the strings alone, so numbers must still
        // arrive unchanged. For updateNotification the host should receive 7 and two empty
        // strings.
        std::vector<HostValue> expected = row.args;
        for (HostValue& v : expected)
            if (std::holds_alternative<std::string>(v)) v = S("");
        auto calls = host.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args, expected) << calls[0].brief();
        if (stringResult) {
            EXPECT_EQ(r, Result(std::string()));
        }
    }
}

TEST_F(BridgeTest, AHostBooleanIsTrueOnlyWhenItIsOne) {
    // 0 and 1 would pass under either rule. The values 2 and 255 separate "equals one" from "is
    // not zero": both are nonzero and both must give false.
    const std::pair<int, bool> answers[] = {{0, false}, {1, true}, {2, false}, {255, false}};
    for (const Row& row : rows()) {
        if (resultType(row) != HostType::Boolean) continue;
        for (auto [answer, expected] : answers) {
            SCOPED_TRACE(std::string(row.function) + " answering " + std::to_string(answer));
            fresh();
            host.answer(row.classPath, row.method, row.signature, TestHost::boolean(answer));
            // The expected bool is wrapped in a Result so that the comparison is between two
            // variants and also checks that a bool came back.
            EXPECT_EQ(run(row), Result(expected));
        }
    }
}

// Goes beyond the table by stating what the result must not be. As a double, 0.1f is about
// 0.1000000015, so it equals the widened constant and differs from the literal 0.1.
TEST_F(BridgeTest, AvailableMemoryIsTheHostsFloatWidened) {
    host.answer(CW, "getAvailableMemory", "()F", HostValue(std::in_place_type<jfloat>, 0.1f));
    double memory = getAvailableMemory();
    EXPECT_EQ(memory, static_cast<double>(0.1f));
    EXPECT_NE(memory, 0.1);  // widened, not reparsed
}

TEST_F(BridgeTest, OneNameWithTwoSignaturesIsTwoMethods) {
    // Marks just the overload taking a boolean as missing. The call with no argument must still be
    // found, which shows that the lookup goes by name and signature together.
    host.missingMethod(AI, "showInterstitialAds", "(Z)V");
    showInterstitialAdmob();
    EXPECT_EQ(host.trace(), std::vector<std::string>{"AdMobInterstitialAdsWrapper.showInterstitialAds()V"});
    EXPECT_TRUE(hostHelperErrors().empty());
}

}  // namespace
