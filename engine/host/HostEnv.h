#pragma once
// The calling thread's view of the host application: finding classes and static methods,
// making and reading strings, calling methods by result kind, local references and the
// pending host exception. Each thread has its own HostEnv (HostEnv::current()); its
// references are valid on that thread only and live until deleted (or the thread ends).
//
// As on the device, a call is checked but not forgiving: arguments must match the
// method's signature exactly, the call kind must match its result type, and a thread
// with a pending exception must clear it before calling again. A call that breaks these
// rules does nothing but raise (or keep) a pending exception and return zero or null.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "host/HostObject.h"
#include "host/HostRegistry.h"
#include "host/HostValue.h"

namespace engine::host {

using jmethodID = std::shared_ptr<const HostMethod>;

class HostEnv {
public:
    // The calling thread's environment, made on its first use.
    static HostEnv* current();

    HostEnv(const HostEnv&) = delete;
    HostEnv& operator=(const HostEnv&) = delete;
    ~HostEnv();

    // A new local reference to the class, or null when the host has no such class.
    jclass findClass(const char* classPath);
    // Null when the class has no static method of that name and signature.
    jmethodID getStaticMethodID(jclass cls, const char* name, const char* signature);

    // A new local reference to a host string holding the UTF-8 text; null for null.
    jstring newStringUTF(const char* utf8);
    // The text of a string reference of this thread; empty for null or a dead reference.
    std::string getStringUTF(jstring str) const;
    void deleteLocalRef(jobject ref);

    // Argument types: jboolean, jint, jfloat, jstring (or nullptr for a null string).
    template <class... A>
    void callStaticVoidMethod(jclass cls, const jmethodID& method, A... args) {
        invoke(HostType::Void, cls, method, {pack(args)...});
    }
    template <class... A>
    jboolean callStaticBooleanMethod(jclass cls, const jmethodID& method, A... args) {
        HostValue v = invoke(HostType::Boolean, cls, method, {pack(args)...});
        return std::holds_alternative<jboolean>(v) ? std::get<jboolean>(v) : kHostFalse;
    }
    template <class... A>
    jint callStaticIntMethod(jclass cls, const jmethodID& method, A... args) {
        HostValue v = invoke(HostType::Int, cls, method, {pack(args)...});
        return std::holds_alternative<jint>(v) ? std::get<jint>(v) : 0;
    }
    template <class... A>
    jfloat callStaticFloatMethod(jclass cls, const jmethodID& method, A... args) {
        HostValue v = invoke(HostType::Float, cls, method, {pack(args)...});
        return std::holds_alternative<jfloat>(v) ? std::get<jfloat>(v) : 0.f;
    }
    // A string method's result: a new local reference, or null.
    template <class... A>
    jobject callStaticObjectMethod(jclass cls, const jmethodID& method, A... args) {
        HostValue v = invoke(HostType::String, cls, method, {pack(args)...});
        return std::holds_alternative<std::string>(v) ? makeString(std::move(std::get<std::string>(v))) : nullptr;
    }

    bool exceptionCheck() const { return _pending.has_value(); }
    // "class: message" of the pending exception, empty when none is pending.
    std::string exceptionDescription() const;
    void exceptionClear() { _pending.reset(); }

    // Live local references of this thread.
    std::size_t localRefCount() const { return _locals.size(); }
    // Live local references of every thread, and every one ever made.
    static std::size_t liveLocalRefs();
    static std::uint64_t localRefsMade();

private:
    HostEnv() = default;

    // An argument on its way to the host; `invalid` marks a reference that is not live here.
    struct Packed {
        HostValue value;
        bool invalid = false;
    };
    template <class T>
    Packed pack(T v) const {
        if constexpr (std::is_same_v<T, jboolean> || std::is_same_v<T, jint> || std::is_same_v<T, jfloat>) {
            return {HostValue(std::in_place_type<T>, v)};
        } else if constexpr (std::is_same_v<T, jstring>) {
            if (!v) return {};
            if (!owns(v)) return {{}, true};
            return {HostValue(v->utf8())};
        } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
            return {};
        } else {
            static_assert(!sizeof(T), "host arguments are jboolean, jint, jfloat or jstring");
        }
    }

    HostValue invoke(HostType kind, jclass cls, const jmethodID& method, std::vector<Packed> args);
    void raise(std::string className, std::string message);
    jobject track(std::unique_ptr<HostObject> object);
    jstring makeString(std::string utf8);
    bool owns(const HostObject* object) const { return object && _locals.count(object) != 0; }

    struct Pending {
        std::string className;
        std::string message;
    };
    std::unordered_map<const HostObject*, std::unique_ptr<HostObject>> _locals;
    std::optional<Pending> _pending;
};

}  // namespace engine::host
