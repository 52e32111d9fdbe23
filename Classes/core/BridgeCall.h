#pragma once
// The one way the game calls a static method of the host application: every bridge
// function, the analytics service and the ad facade go through BridgeCall::call.
//
// call<R>(classPath, method, args...) builds the signature from the native types (string
// arguments as const char*, int, bool; results void, bool, int, float, std::string),
// looks the method up afresh, calls it and hands back the result converted: a boolean
// is true only when the host answers exactly 1, a float widens to double, a null string
// becomes empty. A method that is missing gives the error report and the default
// result (nothing, false, 0, 0.0, ""), as does one that throws, whose exception is
// cleared. Every local reference the call made is deleted before it returns.

#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "host/HostHelper.h"

class BridgeCall {
public:
    template <class R>
    struct Native {
        using type = R;
    };

    template <class R, class... Args>
    static std::string signature() {
        std::string text = "(";
        ((text += code<Args>()), ...);
        text += ')';
        text += code<R>();
        return text;
    }

    template <class R = void, class... Args>
    static typename Native<R>::type call(const char* classPath, const char* method, Args... args) {
        using namespace engine::host;
        using Out = typename Native<R>::type;
        const std::string sig = signature<R, Args...>();

        HostMethodInfo t;
        if (!HostHelper::getStaticMethodInfo(t, classPath, method, sig.c_str())) {
            HostHelper::reportMissingStaticMethod(classPath, method, sig.c_str());
            return Out();
        }

        std::vector<jstring> madeStrings;
        // Braced initialisation converts the arguments in their order.
        std::tuple<typename HostArg<Args>::type...> hostArgs{toHost(t.env, madeStrings, args)...};

        // Void calls have no result; Nothing keeps the steps below the same for every kind.
        struct Nothing {};
        [[maybe_unused]] std::conditional_t<std::is_void_v<R>, Nothing, Out> result{};
        jstring returned = nullptr;
        std::apply(
            [&](auto... a) {
                if constexpr (std::is_void_v<R>) {
                    t.env->callStaticVoidMethod(t.classID, t.methodID, a...);
                } else if constexpr (std::is_same_v<R, bool>) {
                    result = t.env->callStaticBooleanMethod(t.classID, t.methodID, a...) == kHostTrue;
                } else if constexpr (std::is_same_v<R, int>) {
                    result = t.env->callStaticIntMethod(t.classID, t.methodID, a...);
                } else if constexpr (std::is_same_v<R, float>) {
                    result = static_cast<double>(t.env->callStaticFloatMethod(t.classID, t.methodID, a...));
                } else {
                    returned = static_cast<jstring>(t.env->callStaticObjectMethod(t.classID, t.methodID, a...));
                }
            },
            hostArgs);

        if (HostHelper::clearException(t.env, classPath, method)) {
            result = {};
        } else if constexpr (std::is_same_v<R, std::string>) {
            result = HostHelper::toNativeString(t.env, returned);
        }

        t.env->deleteLocalRef(t.classID);
        t.env->deleteLocalRef(returned);
        for (jstring s : madeStrings) t.env->deleteLocalRef(s);
        if constexpr (!std::is_void_v<R>) return result;
    }

private:
    template <class T>
    static constexpr const char* code() {
        if constexpr (std::is_void_v<T>)
            return "V";
        else if constexpr (std::is_same_v<T, bool>)
            return "Z";
        else if constexpr (std::is_same_v<T, int>)
            return "I";
        else if constexpr (std::is_same_v<T, float>)
            return "F";
        else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, const char*>)
            return "Ljava/lang/String;";
        else
            static_assert(!sizeof(T), "bridge types are void, bool, int, float, const char* and std::string");
    }

    template <class T>
    struct HostArg;

    template <class T>
    static typename HostArg<T>::type toHost(engine::host::HostEnv* env, std::vector<engine::host::jstring>& made,
                                            T value) {
        using namespace engine::host;
        if constexpr (std::is_same_v<T, const char*>) {
            jstring s = HostHelper::newString(env, value);
            made.push_back(s);
            return s;
        } else if constexpr (std::is_same_v<T, bool>) {
            return value ? kHostTrue : kHostFalse;
        } else {
            static_assert(std::is_same_v<T, int>);
            return static_cast<jint>(value);
        }
    }
};

template <>
struct BridgeCall::Native<float> {
    using type = double;
};
template <>
struct BridgeCall::HostArg<const char*> {
    using type = engine::host::jstring;
};
template <>
struct BridgeCall::HostArg<bool> {
    using type = engine::host::jboolean;
};
template <>
struct BridgeCall::HostArg<int> {
    using type = engine::host::jint;
};
