// The JNI utility. It only goes through the function tables of the JavaVM and
// JNIEnv it is given, so it behaves the same with a real VM, with the
// driver's scripted Java side and with none at all.
#include "engine/Jni.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "engine/Observer.h"

namespace eng::jni {
namespace {

std::atomic<JavaVM*> g_vm{nullptr};

bool returnsText(const char* signature) {
    static const char kString[] = "Ljava/lang/String;";
    if (!signature) return false;
    std::size_t n = std::strlen(signature), k = sizeof kString - 1;
    return n >= k && std::strcmp(signature + (n - k), kString) == 0;
}

std::string orEmpty(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

void reportSkippedCall(const char* classPath, const char* method, const char* signature,
                       const std::vector<long long>& args) {
    observer()->javaCall(orEmpty(classPath), orEmpty(method), args, returnsText(signature), "", true);
}

void setJavaVM(JavaVM* vm) { g_vm.store(vm); }

JavaVM* getJavaVM() { return g_vm.load(); }

JNIEnv* getEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm || !vm->functions) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = vm->functions->GetEnv ? vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) : JNI_ERR;
    if (rc == JNI_OK) return env;
    if (rc == JNI_EDETACHED && vm->functions->AttachCurrentThread) {
        env = nullptr;
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) return env;
    }
    return nullptr;
}

bool getStaticMethodInfo(MethodInfo& info, const char* classPath, const char* method, const char* signature) {
    if (findStaticMethod(info, classPath, method, signature)) return true;
    reportSkippedCall(classPath, method, signature, {});
    return false;
}

bool findStaticMethod(MethodInfo& info, const char* classPath, const char* method, const char* signature) {
    info = MethodInfo{};
    if (!classPath || !method || !signature) return false;
    JNIEnv* env = getEnv();
    if (!env) return false;
    // An exception left over from an earlier call would make the lookup
    // itself illegal; it belongs to nobody now.
    checkAndClearException(env);
    jclass cls = env->FindClass(classPath);
    if (checkAndClearException(env) || !cls) {
        if (cls) env->DeleteLocalRef(cls);
        return false;
    }
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    if (checkAndClearException(env) || !id) {
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = id;
    return true;
}

std::string jstringToString(JNIEnv* env, jstring s) {
    if (!env || !s) return std::string();
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) {
        checkAndClearException(env);  // out of memory in the VM
        return std::string();
    }
    jsize len = env->GetStringUTFLength(s);
    std::string out = len > 0 ? std::string(chars, static_cast<std::size_t>(len)) : std::string(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

bool checkAndClearException(JNIEnv* env) {
    if (!env) return false;
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

}  // namespace eng::jni
