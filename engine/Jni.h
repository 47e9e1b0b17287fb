#pragma once
// The JNI utility: static-method calls into the app's Java side. Written
// against the real jni.h. Without a Java VM (none attached) every lookup
// fails and the caller skips the call. A skipped lookup is reported to the
// observer as a skipped Java call.
#include <jni.h>

#include <string>
#include <vector>

namespace eng::jni {

struct MethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();
// The calling thread's environment, or null without a VM.
JNIEnv* getEnv();

// Looks up a static method by class path ("com/example/Cls"), name and
// signature. On failure any pending exception is cleared, the class
// reference released, the call reported as skipped, and false returned.
bool getStaticMethodInfo(MethodInfo& info, const char* classPath, const char* method, const char* signature);
// The same lookup without the report, for a caller that reports the skipped
// call itself with its arguments.
bool findStaticMethod(MethodInfo& info, const char* classPath, const char* method, const char* signature);
// Reports a call that could not be made, with its numeric arguments.
void reportSkippedCall(const char* classPath, const char* method, const char* signature,
                       const std::vector<long long>& args);
// Copies a Java string (null gives ""); does not release it.
std::string jstringToString(JNIEnv* env, jstring s);
// True when an exception was pending; it is cleared.
bool checkAndClearException(JNIEnv* env);

}  // namespace eng::jni
