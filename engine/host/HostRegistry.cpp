/*
 * Stores host methods by class, name and signature and answers lookups, asking the fallback when
 * its own tables have no match. The mutex guards the tables and the fallback pointer, but is
 * released before fallback functions run. Methods are handed out as shared pointers to constant
 * objects, so replacing or removing one does not disturb a caller that already holds it.
 */
#include "host/HostRegistry.h"

#include "base/Log.h"

namespace engine::host {

HostRegistry& HostRegistry::getInstance() {
    // Leaked on purpose: host threads may still look methods up while statics are destroyed.
    static HostRegistry* registry = new HostRegistry;
    return *registry;
}

void HostRegistry::defineClass(const std::string& classPath) {
    std::lock_guard lock(_mutex);
    // operator[] adds an empty entry when there is none and leaves an existing class and its
    // methods alone.
    _classes[classPath];
}

bool HostRegistry::registerStaticMethod(const std::string& classPath, const std::string& name,
                                        const std::string& signature, HostHandler handler) {
    // Parsed once here and kept in the method, so that calls can compare types without reading the
    // text again.
    auto parsed = HostSignature::parse(signature);
    if (!parsed || !handler) {
        log::engine("host: not registering %s.%s: %s", classPath.c_str(), name.c_str(),
                    parsed ? "no handler" : "malformed signature");
        return false;
    }
    auto method =
        std::make_shared<const HostMethod>(HostMethod{classPath, name, signature, *parsed, std::move(handler)});
    std::lock_guard lock(_mutex);
    // Replaces any earlier method under the same key. A jmethodID obtained before still runs the
    // old handler.
    _classes[classPath].methods[Key{name, signature}] = std::move(method);
    return true;
}

void HostRegistry::removeClass(const std::string& classPath) {
    std::lock_guard lock(_mutex);
    _classes.erase(classPath);
}

void HostRegistry::removeStaticMethod(const std::string& classPath, const std::string& name,
                                      const std::string& signature) {
    std::lock_guard lock(_mutex);
    auto it = _classes.find(classPath);
    // The class stays defined even when its last method goes; removeClass drops it.
    if (it != _classes.end()) it->second.methods.erase(Key{name, signature});
}

void HostRegistry::clear() {
    std::lock_guard lock(_mutex);
    _classes.clear();
    _fallback.reset();
}

void HostRegistry::setFallback(std::shared_ptr<const Fallback> fallback) {
    std::lock_guard lock(_mutex);
    // A null pointer turns the fallback off.
    _fallback = std::move(fallback);
}

bool HostRegistry::hasClass(const std::string& classPath) const {
    std::shared_ptr<const Fallback> fallback;
    {
        std::lock_guard lock(_mutex);
        if (_classes.count(classPath)) return true;
        // The copy keeps the fallback alive if another thread calls setFallback or clear while it
        // runs.
        fallback = _fallback;
    }
    // The fallback runs unlocked: it has its own lock and may be slow.
    return fallback && fallback->hasClass && fallback->hasClass(classPath);
}

// A registered method wins over the fallback. A registered class that lacks the method does not
// end the search: the fallback is still asked.
std::shared_ptr<const HostMethod> HostRegistry::findStaticMethod(const std::string& classPath, const std::string& name,
                                                                 const std::string& signature) const {
    std::shared_ptr<const Fallback> fallback;
    {
        std::lock_guard lock(_mutex);
        auto cls = _classes.find(classPath);
        if (cls != _classes.end()) {
            auto method = cls->second.methods.find(Key{name, signature});
            if (method != cls->second.methods.end()) return method->second;
        }
        fallback = _fallback;
    }
    if (!fallback || !fallback->findMethod) return nullptr;
    // The fallback must claim the class itself, even if the class is registered here.
    if (!fallback->hasClass || !fallback->hasClass(classPath)) return nullptr;
    // Parsed before findMethod, so the fallback is not asked for a handler under a malformed
    // signature.
    auto parsed = HostSignature::parse(signature);
    if (!parsed) return nullptr;
    HostHandler handler = fallback->findMethod(classPath, name, signature);
    if (!handler) return nullptr;
    // Built for this lookup and not stored, so looking the same method up twice gives two distinct
    // objects.
    return std::make_shared<const HostMethod>(HostMethod{classPath, name, signature, *parsed, std::move(handler)});
}

}  // namespace engine::host
