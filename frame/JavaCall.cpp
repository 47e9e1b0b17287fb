/*
 * Makes the static Java calls that return text: look the method up, call it, clear any exception,
 * convert the string, release the local references.
 */
#include "frame/JavaCall.h"

namespace javacall {

void releaseClass(const eng::jni::MethodInfo& info) {
    if (info.env && info.classID) info.env->DeleteLocalRef(info.classID);
}

std::optional<std::string> callStaticText(const char* classPath, const char* method) {
    eng::jni::MethodInfo info;
    if (!eng::jni::getStaticMethodInfo(info, classPath, method, "()Ljava/lang/String;") || !info.env)
        return std::nullopt;
    jobject result = info.env->CallStaticObjectMethod(info.classID, info.methodID);
    // JNI permits few calls while an exception is pending, so it is cleared before the string is
    // converted.
    if (eng::jni::checkAndClearException(info.env)) {
        if (result) info.env->DeleteLocalRef(result);
        releaseClass(info);
        return std::nullopt;
    }
    std::string text = eng::jni::jstringToString(info.env, static_cast<jstring>(result));
    if (result) info.env->DeleteLocalRef(result);
    releaseClass(info);
    return text;
}

}  // namespace javacall
