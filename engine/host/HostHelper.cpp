/*
 * Wraps the steps of a host call: look up class and method, call, clear any exception, delete the
 * class reference. A successful lookup hands the class reference to the caller through
 * HostMethodInfo, and callStaticVoidMethod shows the whole sequence.
 */
#include "host/HostHelper.h"

#include "base/Log.h"

namespace engine::host {

namespace {
// Passing null to a %s format is undefined, so the log calls get an empty string instead.
const char* orEmpty(const char* text) { return text ? text : ""; }
}  // namespace

bool HostHelper::getStaticMethodInfo(HostMethodInfo& info, const char* classPath, const char* method,
                                     const char* signature) {
    HostEnv* env = getEnv();
    jclass cls = env->findClass(classPath);
    if (!cls) {
        log::android(log::Priority::Error, kLogTag, "Class not found: %s", orEmpty(classPath));
        return false;
    }
    jmethodID id = env->getStaticMethodID(cls, method, signature);
    if (!id) {
        log::android(log::Priority::Error, kLogTag, "Static method not found: %s.%s %s", orEmpty(classPath),
                     orEmpty(method), orEmpty(signature));
        // The caller gets no reference on failure, so the one made above has to be released here.
        env->deleteLocalRef(cls);
        return false;
    }
    // info is written only now, so a failed lookup leaves it as the caller passed it.
    info.env = env;
    info.classID = cls;
    info.methodID = std::move(id);
    return true;
}

void HostHelper::reportMissingStaticMethod(const char* classPath, const char* method, const char* signature) {
    log::android(log::Priority::Error, kLogTag,
                 "Failed to find static java method. Class name: %s, method name: %s, signature: %s ",
                 orEmpty(classPath), orEmpty(method), orEmpty(signature));
}

bool HostHelper::clearException(HostEnv* env, const char* classPath, const char* method) {
    if (!env || !env->exceptionCheck()) return false;
    // Copied before the clear, which discards the text.
    std::string what = env->exceptionDescription();
    env->exceptionClear();
    log::android(log::Priority::Error, kLogTag, "Exception in static java method. Class name: %s, method name: %s: %s",
                 orEmpty(classPath), orEmpty(method), what.c_str());
    return true;
}

// The replacement matters to the host method, which would otherwise receive a null string
// argument.
jstring HostHelper::newString(HostEnv* env, const char* utf8) { return env->newStringUTF(utf8 ? utf8 : ""); }

std::string HostHelper::toNativeString(HostEnv* env, jstring str) {
    if (!str || !env) return {};
    return env->getStringUTF(str);
}

void HostHelper::callStaticVoidMethod(const char* classPath, const char* method) {
    HostMethodInfo t;
    if (!getStaticMethodInfo(t, classPath, method, "()V")) {
        // The lookup has already logged which part was missing, so a failure gives two error
        // lines.
        reportMissingStaticMethod(classPath, method, "()V");
        return;
    }
    t.env->callStaticVoidMethod(t.classID, t.methodID);
    // Left pending, an exception would make the thread's next host call be refused. Deleting the
    // reference afterwards works either way.
    clearException(t.env, classPath, method);
    t.env->deleteLocalRef(t.classID);
}

}  // namespace engine::host
