#pragma once
// A scriptable stand-in for the host application, for tests. While it lives, every host
// class and static method exists and answers zero, false or null, unless a test scripts
// it otherwise: missing, answering a value, throwing, or running a function. Every call
// that reaches it is recorded with its class, method, signature, arguments and thread.
// It also records the programs the URL opener would start, so nothing is opened.
// Safe from any thread.

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/HostValue.h"

namespace testsupport {

class TestHost {
public:
    struct Call {
        std::string classPath;
        std::string method;
        std::string signature;
        std::vector<engine::host::HostValue> args;
        std::thread::id thread;
        // "AdMobInterstitialAdsWrapper.showInterstitialAds(Z)V boolean 1": the class without
        // its package, then the arguments.
        std::string brief() const;
    };
    using Handler = std::function<engine::host::HostValue(const Call& call)>;

    // Empties the host registry and answers in its place.
    TestHost();
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // --- scripting ---
    void missingClass(const std::string& classPath);
    void missingMethod(const std::string& classPath, const std::string& method, const std::string& signature);
    void answer(const std::string& classPath, const std::string& method, const std::string& signature,
                engine::host::HostValue value);
    void throwFrom(const std::string& classPath, const std::string& method, const std::string& signature,
                   const std::string& message);
    // The handler's value is the answer; it may throw a HostException.
    void onCall(const std::string& classPath, const std::string& method, const std::string& signature, Handler handler);
    // Back to every class and method answering zero, false or null.
    void resetScript();

    // --- records ---
    std::vector<Call> calls() const;
    // brief() of every call, in order.
    std::vector<std::string> trace() const;
    void clearCalls();
    // Argument vectors the URL opener would have started, in order.
    std::vector<std::vector<std::string>> launches() const;
    // The link of every launch (its second argument).
    std::vector<std::string> openedUrls() const;

    static engine::host::HostValue boolean(int value);

private:
    struct State;
    std::shared_ptr<State> _state;
};

}  // namespace testsupport
