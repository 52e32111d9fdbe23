/*
 * Keeps a per-thread table of host objects and runs host methods against it. findClass and
 * makeString put new objects in the table through track, and a reference counts as live only while
 * its address is found there. invoke checks a call, runs the handler and turns whatever it throws
 * into the thread's pending exception, which blocks further calls until cleared. Only the two
 * counters are shared between threads.
 */
#include "host/HostEnv.h"

#include "base/Log.h"
#include "host/HostException.h"

namespace engine::host {

namespace {
// Raised in track, lowered in deleteLocalRef and the destructor. Atomic because every thread's
// HostEnv updates it.
constinit std::atomic<std::size_t> g_liveRefs{0};
// Only grows, so the difference between two readings counts the references made between them,
// deleted or not.
constinit std::atomic<std::uint64_t> g_refsMade{0};

thread_local std::unique_ptr<HostEnv> t_env;

// No conversion is made: a boolean method that answers jint 1 does not match. std::monostate
// passes for a string because it stands for null.
bool resultMatches(HostType kind, const HostValue& v) {
    switch (kind) {
        case HostType::Void: return true;  // whatever a void method hands back is dropped
        case HostType::Boolean: return std::holds_alternative<jboolean>(v);
        case HostType::Int: return std::holds_alternative<jint>(v);
        case HostType::Float: return std::holds_alternative<jfloat>(v);
        case HostType::String:
            return std::holds_alternative<std::string>(v) || std::holds_alternative<std::monostate>(v);
    }
    return false;
}

// Unlike resultMatches, this refuses Void, which can only be a result.
bool argumentMatches(HostType type, const HostValue& v) {
    switch (type) {
        case HostType::Boolean: return std::holds_alternative<jboolean>(v);
        case HostType::Int: return std::holds_alternative<jint>(v);
        case HostType::Float: return std::holds_alternative<jfloat>(v);
        case HostType::String:
            return std::holds_alternative<std::string>(v) || std::holds_alternative<std::monostate>(v);
        case HostType::Void: return false;
    }
    return false;
}
}  // namespace

HostEnv* HostEnv::current() {
    // The constructor is private, so std::make_unique could not call it.
    if (!t_env) t_env.reset(new HostEnv);
    return t_env.get();
}

HostEnv::~HostEnv() {
    // A thread that ends frees what it still holds, as detaching from the host does.
    if (!_locals.empty()) {
        log::engine("host: %zu local references still held when the thread ended", _locals.size());
        // Only the shared count needs correcting here; the objects are freed when _locals is
        // destroyed.
        g_liveRefs.fetch_sub(_locals.size());
    }
}

jobject HostEnv::track(std::unique_ptr<HostObject> object) {
    // The address is taken before the move below empties the pointer, and serves as both key and
    // reference.
    jobject ref = object.get();
    _locals.emplace(ref, std::move(object));
    g_liveRefs.fetch_add(1);
    g_refsMade.fetch_add(1);
    return ref;
}

jclass HostEnv::findClass(const char* classPath) {
    // The check creates nothing, so an unknown class leaves no reference to delete.
    if (!classPath || !HostRegistry::getInstance().hasClass(classPath)) return nullptr;
    return static_cast<jclass>(track(std::make_unique<HostClass>(classPath)));
}

jmethodID HostEnv::getStaticMethodID(jclass cls, const char* name, const char* signature) {
    // owns comes first because it only compares the address; cls->path() would read freed memory
    // if the reference were dead.
    if (!owns(cls) || !name || !signature) return nullptr;
    return HostRegistry::getInstance().findStaticMethod(cls->path(), name, signature);
}

jstring HostEnv::newStringUTF(const char* utf8) { return utf8 ? makeString(utf8) : nullptr; }

jstring HostEnv::makeString(std::string utf8) {
    return static_cast<jstring>(track(std::make_unique<HostString>(std::move(utf8))));
}

std::string HostEnv::getStringUTF(jstring str) const {
    if (!owns(str)) return {};
    return str->utf8();
}

void HostEnv::deleteLocalRef(jobject ref) {
    if (!ref) return;
    auto it = _locals.find(ref);
    if (it == _locals.end()) {
        // Deleting twice, or another thread's reference: a fault of the caller, but not
        // one worth a crash.
        log::engine("host: deleteLocalRef of a reference that is not live on this thread");
        return;
    }
    // Destroys the object, so all copies of this pointer are dead from here on.
    _locals.erase(it);
    g_liveRefs.fetch_sub(1);
}

std::string HostEnv::exceptionDescription() const {
    if (!_pending) return {};
    return _pending->className + ": " + _pending->message;
}

void HostEnv::raise(std::string className, std::string message) {
    // The first exception wins; a later one is dropped until exceptionClear.
    if (!_pending) _pending = Pending{std::move(className), std::move(message)};
}

// The checks run from cheap to specific, and the handler is reached only when all pass. For
// example, callStaticIntMethod on a "()V" method stops at the kind check, with Int against Void,
// and raises IllegalArgumentException.
HostValue HostEnv::invoke(HostType kind, jclass cls, const jmethodID& method, std::vector<Packed> args) {
    if (_pending) {
        log::engine("host: call refused: an exception is pending on this thread (%s)", exceptionDescription().c_str());
        return {};
    }
    if (!method || !owns(cls)) {
        raise("java/lang/NullPointerException", "no live class or method");
        return {};
    }
    // A method ID carries its own class path, so it could otherwise be paired with a reference to
    // a different class.
    if (method->classPath != cls->path()) {
        raise("java/lang/IllegalArgumentException", method->name + " is not a method of " + cls->path());
        return {};
    }
    if (method->signature.result != kind) {
        raise("java/lang/IllegalArgumentException",
              std::string(typeName(kind)) + " call of " + method->name + method->signatureText);
        return {};
    }
    const auto& expected = method->signature.arguments;
    std::vector<HostValue> values;
    values.reserve(args.size());
    // Equal sizes are required first, which keeps expected[i] in range in the loop.
    bool argsMatch = args.size() == expected.size();
    for (std::size_t i = 0; argsMatch && i < args.size(); ++i) {
        // A string reference that is not live is packed with an empty value, which would pass as a
        // null string if the flag were not tested.
        argsMatch = !args[i].invalid && argumentMatches(expected[i], args[i].value);
        values.push_back(std::move(args[i].value));
    }
    if (!argsMatch) {
        raise("java/lang/IllegalArgumentException", "arguments do not match " + method->name + method->signatureText);
        return {};
    }

    HostValue result;
    try {
        // HostCall holds references, valid only during the call. The handler may call the host
        // again on this thread; an exception such a nested call leaves uncleared is still pending
        // after this one returns.
        result = method->handler(HostCall{method->classPath, method->name, method->signatureText, values});
    } catch (const HostException& e) {
        raise(e.className(), e.what());
        return {};
    } catch (const std::exception& e) {
        raise("java/lang/RuntimeException", e.what());
        return {};
    } catch (...) {
        raise("java/lang/RuntimeException", "unknown failure");
        return {};
    }
    // With a "()Z" method isReady that answers jint 1, the message reads "isReady()Z answered 1".
    if (!resultMatches(kind, result)) {
        raise("java/lang/ClassCastException", method->name + method->signatureText + " answered " + describe(result));
        return {};
    }
    return kind == HostType::Void ? HostValue{} : result;
}

std::size_t HostEnv::liveLocalRefs() { return g_liveRefs.load(); }
std::uint64_t HostEnv::localRefsMade() { return g_refsMade.load(); }

}  // namespace engine::host
