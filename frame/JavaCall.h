#pragma once
// Static Java method calls made by the ad bridge, through the engine's JNI
// utility. Every call looks its method up by class path, name and signature;
// when the lookup fails (no Java side, no such class or method) the call is
// skipped. A Java exception left pending by the call is cleared and the call
// counts as failed. Local references are released before returning.
#include <jni.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Jni.h"

namespace javacall {

// Releases the class reference of a looked-up method.
void releaseClass(const eng::jni::MethodInfo& info);

// The numeric arguments of a call, as a skipped call reports them (objects
// are left out, floating-point values truncated toward zero).
template <class... Args>
std::vector<long long> numericArgs(Args... args) {
    std::vector<long long> out;
    [[maybe_unused]] auto add = [&out](auto a) {
        if constexpr (std::is_arithmetic_v<decltype(a)>) out.push_back(static_cast<long long>(a));
    };
    (add(args), ...);
    return out;
}

// Calls a static void method with the given arguments; true when the call
// was made and left no exception pending. A call that cannot be made is
// reported as skipped with its arguments.
template <class... Args>
bool callStaticVoid(const char* classPath, const char* method, const char* signature, Args... args) {
    eng::jni::MethodInfo info;
    if (!eng::jni::findStaticMethod(info, classPath, method, signature) || !info.env) {
        eng::jni::reportSkippedCall(classPath, method, signature, numericArgs(args...));
        return false;
    }
    info.env->CallStaticVoidMethod(info.classID, info.methodID, args...);
    const bool failed = eng::jni::checkAndClearException(info.env);
    releaseClass(info);
    return !failed;
}

// Calls a static method "()Ljava/lang/String;" and returns its text (a null
// string gives ""), or nothing when the call was skipped or failed.
std::optional<std::string> callStaticText(const char* classPath, const char* method);

}  // namespace javacall
