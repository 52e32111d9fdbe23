/*
 * Hooks a scripted host into the process-wide HostRegistry and UrlOpener for as long as a TestHost
 * exists. The constructor installs callbacks that reach the shared State through weak pointers. A
 * looked-up method becomes a handler that records the call, then runs the test's function for that
 * class, method and signature, or falls back to a default taken from the signature's result type.
 * One mutex guards the script and the records, and scripted functions run outside it.
 */
#include "support/TestHost.h"

#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "app/Application.h"
#include "base/UrlOpener.h"
#include "host/HostException.h"
#include "host/HostRegistry.h"
#include "host/HostSignature.h"

using namespace engine::host;
using engine::platform::UrlOpener;

namespace testsupport {

namespace {
using Key = std::tuple<std::string, std::string, std::string>;

// A signature that does not parse is treated as returning void, so it gets the empty value like
// any result type without a case here.
HostValue defaultAnswer(const std::string& signature) {
    auto parsed = HostSignature::parse(signature);
    switch (parsed ? parsed->result : HostType::Void) {
        case HostType::Boolean: return HostValue(std::in_place_type<jboolean>, kHostFalse);
        case HostType::Int: return HostValue(std::in_place_type<jint>, 0);
        case HostType::Float: return HostValue(std::in_place_type<jfloat>, 0.f);
        default: return {};
    }
}
}  // namespace

struct TestHost::State {
    mutable std::mutex mutex;
    std::set<std::string> missingClasses;
    std::set<Key> missingMethods;
    std::map<Key, Handler> handlers;
    std::vector<Call> calls;
    std::vector<std::vector<std::string>> launches;
};

std::string TestHost::Call::brief() const {
    // With no slash, rfind gives npos and adding 1 wraps to 0, so the whole name is kept;
    // "a/b/Ads" is cut at 4 and leaves "Ads".
    std::string text = classPath.substr(classPath.rfind('/') + 1) + '.' + method + signature;
    for (std::size_t i = 0; i < args.size(); ++i) text += (i ? ", " : " ") + describe(args[i]);
    return text;
}

// The value is not reduced to 0 or 1, so a test can answer 2 and have it arrive as 2.
HostValue TestHost::boolean(int value) { return HostValue(std::in_place_type<jboolean>, static_cast<jboolean>(value)); }

TestHost::TestHost() : _state(std::make_shared<State>()) {
    std::weak_ptr<State> weak = _state;
    auto fallback = std::make_shared<HostRegistry::Fallback>();
    fallback->hasClass = [weak](const std::string& classPath) {
        auto state = weak.lock();
        if (!state) return false;
        std::lock_guard lock(state->mutex);
        return state->missingClasses.count(classPath) == 0;
    };
    fallback->findMethod = [weak](const std::string& classPath, const std::string& method,
                                  const std::string& signature) -> HostHandler {
        auto state = weak.lock();
        if (!state) return {};
        {
            std::lock_guard lock(state->mutex);
            // Checked at lookup only: a handler handed out earlier keeps answering after its
            // method is marked missing.
            if (state->missingMethods.count(Key{classPath, method, signature})) return {};
        }
        // The handler keeps the state alive for a call already under way on another thread.
        return [state](const HostCall& call) -> HostValue {
            Call record{call.classPath, call.method, call.signature, call.arguments, std::this_thread::get_id()};
            Handler handler;
            {
                std::lock_guard lock(state->mutex);
                // Recorded before the handler runs, so a call that ends in an exception is still
                // listed.
                state->calls.push_back(record);
                auto it = state->handlers.find(Key{call.classPath, call.method, call.signature});
                // Copied out so it runs with the mutex released; a handler may then call back into
                // this TestHost, which would otherwise deadlock.
                if (it != state->handlers.end()) handler = it->second;
            }
            return handler ? handler(record) : defaultAnswer(call.signature);
        };
    };
    HostRegistry::getInstance().clear();
    HostRegistry::getInstance().setFallback(fallback);

    UrlOpener::setLauncher([weak](const std::vector<std::string>& argv) {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            state->launches.push_back(argv);
        }
        // Reports success even once the state is gone.
        return true;
    });
    engine::Application::setUrlOpener(UrlOpener::open);
}

// The hooks are removed while _state is still held, since members are destroyed after this body.
TestHost::~TestHost() {
    HostRegistry::getInstance().clear();
    UrlOpener::setLauncher(nullptr);
    engine::Application::setUrlOpener(UrlOpener::open);
}

void TestHost::missingClass(const std::string& classPath) {
    std::lock_guard lock(_state->mutex);
    _state->missingClasses.insert(classPath);
}

void TestHost::missingMethod(const std::string& classPath, const std::string& method, const std::string& signature) {
    std::lock_guard lock(_state->mutex);
    _state->missingMethods.insert(Key{classPath, method, signature});
}

void TestHost::answer(const std::string& classPath, const std::string& method, const std::string& signature,
                      HostValue value) {
    // Goes through onCall, so for one key the latest of answer, throwFrom and onCall wins.
    onCall(classPath, method, signature, [value](const Call&) { return value; });
}

void TestHost::throwFrom(const std::string& classPath, const std::string& method, const std::string& signature,
                         const std::string& message) {
    onCall(classPath, method, signature, [message](const Call&) -> HostValue { throw HostException(message); });
}

void TestHost::onCall(const std::string& classPath, const std::string& method, const std::string& signature,
                      Handler handler) {
    std::lock_guard lock(_state->mutex);
    _state->handlers[Key{classPath, method, signature}] = std::move(handler);
}

// Recorded calls and launches stay. Handlers already handed out look up their script on each call,
// so they return to the defaults too.
void TestHost::resetScript() {
    std::lock_guard lock(_state->mutex);
    _state->missingClasses.clear();
    _state->missingMethods.clear();
    _state->handlers.clear();
}

// Returns a copy, so a test can walk it while other threads add calls.
std::vector<TestHost::Call> TestHost::calls() const {
    std::lock_guard lock(_state->mutex);
    return _state->calls;
}

std::vector<std::string> TestHost::trace() const {
    std::vector<std::string> out;
    for (const Call& c : calls()) out.push_back(c.brief());
    return out;
}

void TestHost::clearCalls() {
    std::lock_guard lock(_state->mutex);
    _state->calls.clear();
    _state->launches.clear();
}

std::vector<std::vector<std::string>> TestHost::launches() const {
    std::lock_guard lock(_state->mutex);
    return _state->launches;
}

std::vector<std::string> TestHost::openedUrls() const {
    std::vector<std::string> out;
    // A launch without a second argument yields an empty string, keeping positions in step with
    // launches().
    for (const auto& argv : launches()) out.push_back(argv.size() > 1 ? argv[1] : std::string());
    return out;
}

}  // namespace testsupport
