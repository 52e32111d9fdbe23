#pragma once
// The engine's helper for calling the host application's static methods: the lookup of
// a static method by class path, name and signature on the calling thread, the error
// report for a method that is not there, string conversion both ways, clearing a host
// exception, and a complete call of a method without arguments or result.
//
// A call made through it reads:
//
//     HostMethodInfo t;
//     if (HostHelper::getStaticMethodInfo(t, "com/example/Wrapper", "isReady", "()Z")) {
//         bool ready = t.env->callStaticBooleanMethod(t.classID, t.methodID) == kHostTrue;
//         if (HostHelper::clearException(t.env, "com/example/Wrapper", "isReady")) ready = false;
//         t.env->deleteLocalRef(t.classID);
//     } else {
//         HostHelper::reportMissingStaticMethod("com/example/Wrapper", "isReady", "()Z");
//     }
//
// Everything here is safe from any thread: each thread works on its own HostEnv.

#include <string>

#include "host/HostEnv.h"

namespace engine::host {

struct HostMethodInfo {
    HostEnv* env = nullptr;
    // A local reference of `env`: the caller deletes it after the call.
    jclass classID = nullptr;
    jmethodID methodID;
};

class HostHelper {
public:
    // The log tag of every line the host-call layer writes.
    static constexpr const char* kLogTag = "HostHelper";

    static HostEnv* getEnv() { return HostEnv::current(); }

    // Looks the method up afresh. On failure it writes its own line about the class or
    // method it did not find, holds no reference and returns false.
    static bool getStaticMethodInfo(HostMethodInfo& info, const char* classPath, const char* method,
                                    const char* signature);
    // The error report of a caller whose lookup failed.
    static void reportMissingStaticMethod(const char* classPath, const char* method, const char* signature);
    // When the last call raised a host exception: clears it, writes an error line naming
    // the class and the method, and returns true.
    static bool clearException(HostEnv* env, const char* classPath, const char* method);

    // A new local string reference; a null text becomes an empty string.
    static jstring newString(HostEnv* env, const char* utf8);
    // The text of a host string; null becomes an empty string.
    static std::string toNativeString(HostEnv* env, jstring str);

    // Looks up, calls and releases a static ()V method, reporting a missing one.
    static void callStaticVoidMethod(const char* classPath, const char* method);
};

}  // namespace engine::host
