#pragma once
// The host application's classes and their static methods, as the native side can reach
// them: each method is keyed by class path, method name and signature, so one name with
// two signatures ("showInterstitialAds" ()V and (Z)V) is two methods. The Linux host
// registers what it offers here; the test host answers through a fallback instead.
// Safe from any thread; a method runs without any lock of the registry held, so it may
// call back into native code and from there into the host again.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "host/HostSignature.h"
#include "host/HostValue.h"

namespace engine::host {

// One call as the host method receives it.
struct HostCall {
    const std::string& classPath;
    const std::string& method;
    const std::string& signature;
    const std::vector<HostValue>& arguments;
};

// A host method answers with a value of its result type (a string or std::monostate for
// a string method, nothing for a void one) or throws to raise a host exception.
using HostHandler = std::function<HostValue(const HostCall& call)>;

struct HostMethod {
    std::string classPath;
    std::string name;
    std::string signatureText;
    HostSignature signature;
    HostHandler handler;
};

class HostRegistry {
public:
    static HostRegistry& getInstance();

    // Answers for what is not registered one by one. `hasClass` says whether a class
    // exists; `findMethod` gives the handler of a method, or an empty one when the
    // method is missing. Both may be called from any thread.
    struct Fallback {
        std::function<bool(const std::string& classPath)> hasClass;
        std::function<HostHandler(const std::string& classPath, const std::string& name, const std::string& signature)>
            findMethod;
    };

    // Adds a class without methods (a method registration adds its class too).
    void defineClass(const std::string& classPath);
    // Adds or replaces a method; false, with an engine line, for a malformed signature.
    bool registerStaticMethod(const std::string& classPath, const std::string& name, const std::string& signature,
                              HostHandler handler);
    void removeClass(const std::string& classPath);
    void removeStaticMethod(const std::string& classPath, const std::string& name, const std::string& signature);
    // Forgets every class and the fallback.
    void clear();
    void setFallback(std::shared_ptr<const Fallback> fallback);

    bool hasClass(const std::string& classPath) const;
    // Null when the class or the method is missing.
    std::shared_ptr<const HostMethod> findStaticMethod(const std::string& classPath, const std::string& name,
                                                       const std::string& signature) const;

private:
    HostRegistry() = default;
    using Key = std::tuple<std::string, std::string>;  // method name, signature
    struct ClassEntry {
        std::map<Key, std::shared_ptr<const HostMethod>> methods;
    };

    mutable std::mutex _mutex;
    std::map<std::string, ClassEntry> _classes;
    std::shared_ptr<const Fallback> _fallback;
};

}  // namespace engine::host
