// The host-call layer: signatures, the registry, the per-thread environment with its
// checks, local references and pending exceptions, and the helper's lookup and reports.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/Log.h"
#include "host/HostEnv.h"
#include "host/HostException.h"
#include "host/HostHelper.h"
#include "host/HostRegistry.h"
#include "host/HostSignature.h"

using namespace engine;
using namespace engine::host;

namespace {

constexpr const char* kWrapper = "com/example/Wrapper";

// Names the held type outright, so the byte can't end up as another numeric type, and lets a test
// pass a value other than 0 or 1.
HostValue boolean(jboolean b) { return HostValue(std::in_place_type<jboolean>, b); }

// Gives each test an empty registry, a fresh log capture and the environment of its own thread.
// The teardown makes every test a leak check as well: a test must delete the references it
// obtained and clear the exceptions it raised.
class HostEnvTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is one shared instance, so methods left by an earlier test would otherwise
        // still be found.
        registry().clear();
        log::setEchoToStderr(false);
        log::clearCaptured();
        log::startCapture();
        env = HostEnv::current();
        // The environment belongs to the thread, not to the test; an exception left pending would
        // block this test's first call.
        env->exceptionClear();
    }
    void TearDown() override {
        // Counts this thread's references only; those of other threads have to be checked where
        // they are made.
        EXPECT_EQ(env->localRefCount(), 0u);
        EXPECT_FALSE(env->exceptionCheck());
        registry().clear();
        log::stopCapture();
        log::clearCaptured();
        log::setEchoToStderr(true);
    }
    static HostRegistry& registry() { return HostRegistry::getInstance(); }
    // Joins tag and text, so a test can compare who wrote a line along with what it says, and in
    // which order.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& e : log::captured()) out.push_back(e.tag + ": " + e.text);
        return out;
    }
    // Registers a method that counts its calls and answers `answer`.
    void add(const char* name, const char* signature, HostValue answer, std::atomic<int>* calls = nullptr) {
        // The answer is copied into the handler but the counter is held by pointer, so the counter
        // must outlive the last call. A failed ASSERT returns from this helper only, and the test
        // body goes on.
        ASSERT_TRUE(registry().registerStaticMethod(kWrapper, name, signature, [answer, calls](const HostCall&) {
            if (calls) ++*calls;
            return answer;
        }));
    }

    // Valid for the thread that ran SetUp; a test that starts other threads has to fetch
    // HostEnv::current() in each of them.
    HostEnv* env = nullptr;
};

TEST(HostSignatureTest, ParsesTheTypesItCarries) {
    struct Case {
        const char* text;
        bool valid;
        std::vector<HostType> arguments;
        HostType result;
    };
    // The refused texts cover a missing result, a missing argument list, void or long as an
    // argument, a class other than String, a class name without its semicolon, a second result and
    // an unclosed list. Their argument and result columns are fillers that are not compared.
    const Case cases[] = {
        {"()V", true, {}, HostType::Void},
        {"(Z)V", true, {HostType::Boolean}, HostType::Void},
        {"()Ljava/lang/String;", true, {}, HostType::String},
        {"(ILjava/lang/String;Ljava/lang/String;)V",
         true,
         {HostType::Int, HostType::String, HostType::String},
         HostType::Void},
        {"(Ljava/lang/String;I)F", true, {HostType::String, HostType::Int}, HostType::Float},
        {"", false, {}, HostType::Void},
        {"()", false, {}, HostType::Void},
        {"V", false, {}, HostType::Void},
        {"(V)V", false, {}, HostType::Void},
        {"(J)V", false, {}, HostType::Void},
        {"(Ljava/lang/Object;)V", false, {}, HostType::Void},
        {"(Ljava/lang/String)V", false, {}, HostType::Void},
        {"()VV", false, {}, HostType::Void},
        {"(I", false, {}, HostType::Void},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = HostSignature::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.valid);
        // A refused text has been checked in full by now, and there is no parsed value to look
        // into.
        if (!parsed) continue;
        EXPECT_EQ(parsed->arguments, c.arguments);
        EXPECT_EQ(parsed->result, c.result);
        // Writing the parsed form back must give the same text, so nothing is lost or reordered in
        // parsing.
        EXPECT_EQ(parsed->text(), c.text);
    }
}

TEST_F(HostEnvTest, OneNameWithTwoSignaturesIsTwoMethods) {
    std::vector<std::string> seen;
    registry().registerStaticMethod(kWrapper, "showInterstitialAds", "()V", [&](const HostCall&) {
        seen.push_back("plain");
        return HostValue{};
    });
    registry().registerStaticMethod(kWrapper, "showInterstitialAds", "(Z)V", [&](const HostCall& call) {
        seen.push_back("flag " + describe(call.arguments.at(0)));
        return HostValue{};
    });
    HostMethodInfo plain, flagged;
    ASSERT_TRUE(HostHelper::getStaticMethodInfo(plain, kWrapper, "showInterstitialAds", "()V"));
    ASSERT_TRUE(HostHelper::getStaticMethodInfo(flagged, kWrapper, "showInterstitialAds", "(Z)V"));
    // Called in the opposite order to registration, so the recorded order shows that the method ID
    // picks the handler.
    env->callStaticVoidMethod(flagged.classID, flagged.methodID, kHostTrue);
    env->callStaticVoidMethod(plain.classID, plain.methodID);
    // A successful lookup hands over a local reference to the class, which the caller must delete;
    // the method ID needs no release.
    env->deleteLocalRef(plain.classID);
    env->deleteLocalRef(flagged.classID);
    EXPECT_EQ(seen, (std::vector<std::string>{"flag boolean 1", "plain"}));

    // Removal goes by name and signature together, so the method without arguments has to stay.
    registry().removeStaticMethod(kWrapper, "showInterstitialAds", "(Z)V");
    HostMethodInfo gone;
    EXPECT_FALSE(HostHelper::getStaticMethodInfo(gone, kWrapper, "showInterstitialAds", "(Z)V"));
    EXPECT_TRUE(HostHelper::getStaticMethodInfo(plain, kWrapper, "showInterstitialAds", "()V"));
    // The second successful lookup made a new class reference, so it needs its own delete; the
    // failed one above left none.
    env->deleteLocalRef(plain.classID);
}

TEST_F(HostEnvTest, MalformedSignaturesAreNotRegistered) {
    EXPECT_FALSE(registry().registerStaticMethod(kWrapper, "f", "(Q)V", [](const HostCall&) { return HostValue{}; }));
    // A refused registration must not leave an empty class behind, although a valid one creates
    // its class when needed.
    EXPECT_FALSE(registry().hasClass(kWrapper));
}

TEST_F(HostEnvTest, FailedLookupsWriteTheirOwnLineAndHoldNothing) {
    // Defines the class without methods, so the second lookup gets past the class and fails on the
    // method; that is what tells the two log lines apart.
    registry().defineClass(kWrapper);
    HostMethodInfo t;
    EXPECT_FALSE(HostHelper::getStaticMethodInfo(t, "com/example/Missing", "f", "()V"));
    EXPECT_FALSE(HostHelper::getStaticMethodInfo(t, kWrapper, "f", "()V"));
    // After a failure both fields are null, so a caller has nothing to release; the teardown's
    // count confirms that no class reference stays behind.
    EXPECT_EQ(t.env, nullptr);
    EXPECT_EQ(t.classID, nullptr);
    EXPECT_EQ(lines(), (std::vector<std::string>{"HostHelper: Class not found: com/example/Missing",
                                                 "HostHelper: Static method not found: com/example/Wrapper.f ()V"}));
}

TEST_F(HostEnvTest, TheVoidCallRoutineReportsAMissingMethod) {
    std::atomic<int> calls{0};
    add("ping", "()V", {}, &calls);
    // This routine looks up, calls and releases by itself: the test deletes nothing, yet the
    // teardown expects no reference.
    HostHelper::callStaticVoidMethod(kWrapper, "ping");
    HostHelper::callStaticVoidMethod(kWrapper, "pong");
    EXPECT_EQ(calls, 1);
    // The missing method gives two lines, first the lookup's and then the routine's own, which
    // ends in a space. The call that worked gives none.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "HostHelper: Static method not found: com/example/Wrapper.pong ()V",
                           "HostHelper: Failed to find static java method. Class name: com/example/Wrapper, method "
                           "name: pong, signature: ()V ",
                       }));
}

TEST_F(HostEnvTest, ResultsComeBackAsTheHostGaveThem) {
    // The value 2 is neither true nor false as named constants go, which shows whether the byte is
    // passed through or normalised.
    add("flag", "()Z", boolean(2));
    add("count", "()I", HostValue(std::in_place_type<jint>, -7));
    add("memory", "()F", HostValue(std::in_place_type<jfloat>, 0.25f));
    add("name", "()Ljava/lang/String;", std::string("pkg"));
    // An empty value as the answer of a String method stands for a null string and is not a type
    // error.
    add("none", "()Ljava/lang/String;", HostValue{});
    // Reused for all the lookups. Each one overwrites the class reference, so the old one must be
    // deleted first or it can no longer be released.
    HostMethodInfo t;
    ASSERT_TRUE(HostHelper::getStaticMethodInfo(t, kWrapper, "flag", "()Z"));
    EXPECT_EQ(env->callStaticBooleanMethod(t.classID, t.methodID), 2);  // the raw byte: the caller decides
    env->deleteLocalRef(t.classID);
    ASSERT_TRUE(HostHelper::getStaticMethodInfo(t, kWrapper, "count", "()I"));
    EXPECT_EQ(env->callStaticIntMethod(t.classID, t.methodID), -7);
    env->deleteLocalRef(t.classID);
    ASSERT_TRUE(HostHelper::getStaticMethodInfo(t, kWrapper, "memory", "()F"));
    EXPECT_EQ(env->callStaticFloatMethod(t.classID, t.methodID), 0.25f);
    env->deleteLocalRef(t.classID);
    ASSERT_TRUE(HostHelper::getStaticMethodInfo(t, kWrapper, "name", "()Ljava/lang/String;"));
    auto name = static_cast<jstring>(env->callStaticObjectMethod(t.classID, t.methodID));
    EXPECT_EQ(HostHelper::toNativeString(env, name), "pkg");
    // The returned string is a local reference of its own, apart from the class, and needs its own
    // delete.
    env->deleteLocalRef(name);
    env->deleteLocalRef(t.classID);
    ASSERT_TRUE(HostHelper::getStaticMethodInfo(t, kWrapper, "none", "()Ljava/lang/String;"));
    // A null answer makes no reference, so only the class is left to delete.
    EXPECT_EQ(env->callStaticObjectMethod(t.classID, t.methodID), nullptr);
    env->deleteLocalRef(t.classID);
    EXPECT_EQ(HostHelper::toNativeString(env, nullptr), "");
}

TEST_F(HostEnvTest, CallsThatBreakTheRulesRaiseInsteadOfRunning) {
    std::atomic<int> calls{0};
    add("take", "(ZLjava/lang/String;)V", {}, &calls);
    add("ask", "()Z", boolean(1), &calls);
    add("wrongType", "()I", std::string("not an int"), &calls);
    // Same name and signature in a different class, so that the class is the one thing wrong when
    // its method ID is used with the first class.
    registry().registerStaticMethod("com/example/Other", "take", "(ZLjava/lang/String;)V",
                                    [](const HostCall&) { return HostValue{}; });
    HostMethodInfo take, ask, wrongType, other;
    ASSERT_TRUE(HostHelper::getStaticMethodInfo(take, kWrapper, "take", "(ZLjava/lang/String;)V"));
    ASSERT_TRUE(HostHelper::getStaticMethodInfo(ask, kWrapper, "ask", "()Z"));
    ASSERT_TRUE(HostHelper::getStaticMethodInfo(wrongType, kWrapper, "wrongType", "()I"));
    ASSERT_TRUE(HostHelper::getStaticMethodInfo(other, "com/example/Other", "take", "(ZLjava/lang/String;)V"));
    jstring text = env->newStringUTF("text");
    jstring dead = env->newStringUTF("dead");
    // The handle keeps its value after the delete, so the case below tests whether a reference is
    // live, not whether it is null.
    env->deleteLocalRef(dead);

    struct Case {
        const char* what;
        std::function<void()> call;
        const char* exception;
        // Zero for calls that are refused before the handler starts, which is all but the last
        // case.
        int handlerRuns = 0;
    };
    // Argument types must match exactly: a jint is not taken for a boolean even when it is 1. A
    // wrong answer can be noticed only after the handler has run, so that case expects one run,
    // and the call then returns 0.
    const Case cases[] = {
        {"boolean call of a void method",
         [&] { env->callStaticBooleanMethod(take.classID, take.methodID, kHostTrue, text); },
         "java/lang/IllegalArgumentException: boolean call of take(ZLjava/lang/String;)V"},
        {"too few arguments", [&] { env->callStaticVoidMethod(take.classID, take.methodID, kHostTrue); },
         "java/lang/IllegalArgumentException: arguments do not match take(ZLjava/lang/String;)V"},
        {"an int for a boolean", [&] { env->callStaticVoidMethod(take.classID, take.methodID, jint(1), text); },
         "java/lang/IllegalArgumentException: arguments do not match take(ZLjava/lang/String;)V"},
        {"a deleted string", [&] { env->callStaticVoidMethod(take.classID, take.methodID, kHostTrue, dead); },
         "java/lang/IllegalArgumentException: arguments do not match take(ZLjava/lang/String;)V"},
        {"arguments to a method without", [&] { env->callStaticBooleanMethod(ask.classID, ask.methodID, jint(3)); },
         "java/lang/IllegalArgumentException: arguments do not match ask()Z"},
        {"another class's method", [&] { env->callStaticVoidMethod(take.classID, other.methodID, kHostTrue, text); },
         "java/lang/IllegalArgumentException: take is not a method of com/example/Wrapper"},
        {"no method", [&] { env->callStaticVoidMethod(take.classID, jmethodID{}); },
         "java/lang/NullPointerException: no live class or method"},
        {"an answer of the wrong type",
         [&] { EXPECT_EQ(env->callStaticIntMethod(wrongType.classID, wrongType.methodID), 0); },
         "java/lang/ClassCastException: wrongType()I answered \"not an int\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is shared by three handlers, so it is reset to count this case alone.
        calls = 0;
        c.call();
        EXPECT_EQ(env->exceptionDescription(), c.exception);
        EXPECT_EQ(calls, c.handlerRuns);
        // An exception still pending would make the next case be refused for that reason instead
        // of its own.
        env->exceptionClear();
    }
    // The deleted string is left out, since it was released before the cases ran. The casts give
    // the list a single element type.
    for (jobject ref :
         {static_cast<jobject>(text), static_cast<jobject>(take.classID), static_cast<jobject>(ask.classID),
          static_cast<jobject>(wrongType.classID), static_cast<jobject>(other.classID)})
        env->deleteLocalRef(ref);
}

TEST_F(HostEnvTest, AThrowingMethodLeavesAnExceptionThatBlocksTheNextCall) {
    std::atomic<int> calls{0};
    // A HostException brings its own Java class name, which becomes the first part of the
    // description.
    registry().registerStaticMethod(kWrapper, "fail", "()V", [](const HostCall&) -> HostValue {
        throw HostException("no activity", "java/lang/IllegalStateException");
    });
    // Any other standard exception, as here, is reported as java/lang/RuntimeException with its
    // what() text.
    registry().registerStaticMethod(kWrapper, "crash", "()Z",
                                    [](const HostCall&) -> HostValue { throw std::runtime_error("out of range"); });
    add("ask", "()Z", boolean(1), &calls);
    HostMethodInfo fail, crash, ask;
    ASSERT_TRUE(HostHelper::getStaticMethodInfo(fail, kWrapper, "fail", "()V"));
    ASSERT_TRUE(HostHelper::getStaticMethodInfo(crash, kWrapper, "crash", "()Z"));
    ASSERT_TRUE(HostHelper::getStaticMethodInfo(ask, kWrapper, "ask", "()Z"));

    env->callStaticVoidMethod(fail.classID, fail.methodID);
    EXPECT_EQ(env->exceptionDescription(), "java/lang/IllegalStateException: no activity");
    // The handler would answer true, so false and an unchanged counter show that it was not run.
    // The first exception stays pending, as the log line of the clearing below still names it.
    EXPECT_EQ(env->callStaticBooleanMethod(ask.classID, ask.methodID), kHostFalse);
    EXPECT_EQ(calls, 0);
    // Returns whether there was anything to clear and logs it if so; the second call finds nothing
    // and writes no line.
    EXPECT_TRUE(HostHelper::clearException(env, kWrapper, "fail"));
    EXPECT_FALSE(HostHelper::clearException(env, kWrapper, "fail"));

    EXPECT_EQ(env->callStaticBooleanMethod(crash.classID, crash.methodID), kHostFalse);
    EXPECT_EQ(env->exceptionDescription(), "java/lang/RuntimeException: out of range");
    // Clearing on the environment itself writes no line, so the second exception does not appear
    // in the log checked below.
    env->exceptionClear();

    EXPECT_EQ(env->callStaticBooleanMethod(ask.classID, ask.methodID), kHostTrue);
    EXPECT_EQ(calls, 1);
    for (jclass cls : {fail.classID, crash.classID, ask.classID}) env->deleteLocalRef(cls);

    auto l = lines();
    // Asserted, because the lines after it index both entries.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0],
              "engine: host: call refused: an exception is pending on this thread "
              "(java/lang/IllegalStateException: no activity)");
    EXPECT_EQ(l[1],
              "HostHelper: Exception in static java method. Class name: com/example/Wrapper, method name: fail: "
              "java/lang/IllegalStateException: no activity");
}

TEST_F(HostEnvTest, LocalReferencesAreCountedAndBelongToTheirThread) {
    // Both figures may already be above zero from earlier work, so the test compares differences
    // from these starting values.
    std::size_t live = HostEnv::liveLocalRefs();
    std::uint64_t made = HostEnv::localRefsMade();
    // A null text gives a null reference and is not counted, while the empty text two lines below
    // is a real string: two references, not three.
    EXPECT_EQ(env->newStringUTF(nullptr), nullptr);
    jstring a = env->newStringUTF("a");
    jstring b = env->newStringUTF("");
    EXPECT_EQ(env->localRefCount(), 2u);
    EXPECT_EQ(HostEnv::liveLocalRefs(), live + 2);
    EXPECT_EQ(HostEnv::localRefsMade(), made + 2);

    // Another thread can neither read nor delete them.
    std::thread([a] {
        // Each thread has its own environment, so this one knows nothing of the references made
        // outside.
        HostEnv* other = HostEnv::current();
        EXPECT_EQ(other->getStringUTF(a), "");
        // Refused with a log line; the string must stay live for the thread that made it.
        other->deleteLocalRef(a);
        other->newStringUTF("left behind");  // freed when the thread ends
    }).join();
    EXPECT_EQ(env->getStringUTF(a), "a");
    // Still two: the foreign delete freed nothing, and the string left behind was released when
    // its thread ended.
    EXPECT_EQ(HostEnv::liveLocalRefs(), live + 2);

    env->deleteLocalRef(a);
    env->deleteLocalRef(a);  // twice: refused, not freed again
    env->deleteLocalRef(b);
    EXPECT_EQ(HostEnv::liveLocalRefs(), live);
    // The thread was joined before the last deletes, so the order is fixed: the foreign delete,
    // the report at the thread's end, then the second delete of the same string.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "engine: host: deleteLocalRef of a reference that is not live on this thread",
                           "engine: host: 1 local references still held when the thread ended",
                           "engine: host: deleteLocalRef of a reference that is not live on this thread",
                       }));
}

TEST_F(HostEnvTest, ManyThreadsCallWhileMethodsComeAndGo) {
    constexpr int kThreads = 4;
    constexpr int kCalls = 500;
    // Atomic because the handler runs on the calling threads, several at once.
    std::atomic<int> asked{0};
    registry().registerStaticMethod(kWrapper, "echo", "(Ljava/lang/String;)Ljava/lang/String;",
                                    [&](const HostCall& call) {
                                        ++asked;
                                        // Hands the argument straight back, so a caller that
                                        // receives another thread's text would notice.
                                        return call.arguments.at(0);
                                    });
    std::atomic<int> wrong{0};
    std::atomic<std::size_t> leftRefs{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value since the loop goes on changing it; the rest is by
        // reference, so the threads must be joined before the test returns.
        threads.emplace_back([&, t] {
            HostEnv* mine = HostEnv::current();
            std::string text = "thread " + std::to_string(t);
            for (int i = 0; i < kCalls; ++i) {
                HostMethodInfo info;
                if (!HostHelper::getStaticMethodInfo(info, kWrapper, "echo",
                                                     "(Ljava/lang/String;)Ljava/lang/String;")) {
                    // Failures are only counted here and judged after the join. A skipped call
                    // also leaves the number of handler runs short.
                    ++wrong;
                    continue;
                }
                jstring arg = HostHelper::newString(info.env, text.c_str());
                auto back = static_cast<jstring>(info.env->callStaticObjectMethod(info.classID, info.methodID, arg));
                if (HostHelper::toNativeString(info.env, back) != text) ++wrong;
                info.env->deleteLocalRef(info.classID);
                // The echoed string comes back as a new reference, so the argument and the result
                // are both deleted.
                info.env->deleteLocalRef(back);
                info.env->deleteLocalRef(arg);
            }
            // Read inside the thread, since its environment and references go away when the thread
            // ends.
            leftRefs += mine->localRefCount();
        });
    }
    // Meanwhile another class's methods are registered and removed.
    for (int i = 0; i < 200; ++i) {
        // Registering creates the class anew each round after its removal, with names from m0 to
        // m6. The class the threads use is not touched, so their lookups must keep succeeding
        // throughout.
        registry().registerStaticMethod("com/example/Churn", "m" + std::to_string(i % 7), "()V",
                                        [](const HostCall&) { return HostValue{}; });
        registry().removeClass("com/example/Churn");
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
    // 4 threads with 500 calls each make 2000, none lost or run twice.
    EXPECT_EQ(asked, kThreads * kCalls);
    EXPECT_EQ(leftRefs, 0u);
}

}  // namespace
