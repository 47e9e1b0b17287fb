#pragma once
// Static Java method calls made by the ad bridge, through the engine's JNI
// utility. Every call looks its method up by class path, name and signature;
// when the lookup fails (no Java side, no such class or method) the call is
// skipped. A Java exception left pending by the call is cleared and the call
// counts as failed. Local references are released before returning.
#include <jni.h>

#include <optional>
#include <string>

#include "engine/Jni.h"

namespace javacall {

// Releases the class reference of a looked-up method.
void releaseClass(const eng::jni::MethodInfo& info);

// Calls a static void method with the given arguments; true when the call
// was made and left no exception pending.
template <class... Args>
bool callStaticVoid(const char* classPath, const char* method, const char* signature, Args... args) {
    eng::jni::MethodInfo info;
    if (!eng::jni::getStaticMethodInfo(info, classPath, method, signature) || !info.env) return false;
    info.env->CallStaticVoidMethod(info.classID, info.methodID, args...);
    const bool failed = eng::jni::checkAndClearException(info.env);
    releaseClass(info);
    return !failed;
}

// Calls a static method "()Ljava/lang/String;" and returns its text (a null
// string gives ""), or nothing when the call was skipped or failed.
std::optional<std::string> callStaticText(const char* classPath, const char* method);

}  // namespace javacall
