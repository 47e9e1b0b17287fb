#pragma once
// The scripted Java side: a JavaVM and a JNIEnv built from the real jni.h
// function tables, whose static methods answer from a script. Installed, it
// is the VM the engine's JNI utility talks to, so the game's bridge code runs
// unchanged; uninstalled, there is no Java side at all.
//
// The script. By default every class exists and every static method exists:
// void methods are accepted and text methods answer "". Per method (by name,
// in any class, or by class path and name; the class-qualified entry wins):
//   setAnswer   - the method exists and answers this text;
//   setPresent  - the method exists and answers nothing ("" for text);
//   setMissing  - the lookup fails, leaving a pending NoSuchMethodError;
//   setThrows   - the lookup succeeds, the call leaves a pending exception
//                 (a text method then returns null).
// With setAnyMethodExists(false) only the methods the script names exist.
// setClassMissing makes FindClass fail with a pending NoClassDefFoundError.
//
// Every call of a static method is logged (class, method, signature, the
// numeric arguments, the answer) and reported to eng::observer()->javaCall
// as not skipped. The fake checks how it is used: a call while an exception
// is pending, a reference that is not live, a call of a JNI function it does
// not implement, or a return type that does not match the signature is
// recorded in faults(). Local references (strings, classes, exceptions) and
// UTF buffers stay counted until released, so tests can check for leaks.
//
// Everything is meant for the engine's thread; other threads may call in
// (a thread other than the installing one must attach first, as with a
// real VM), the state is locked, but calls() and faults() hand out the
// containers themselves and must not be read while another thread calls.
#include <jni.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng::host {

struct JavaCallRecord {
    std::string cls;        // class path, e.g. "com/example/Bridge"
    std::string method;
    std::string signature;  // e.g. "(IIII)V"
    // The arguments, in order: integral ones (Z B C S I J) as they are,
    // F and D truncated toward zero, objects not recorded.
    std::vector<long long> args;
    bool returnsText = false;  // the signature returns java/lang/String
    std::string answer;        // what the method answered ("" for void)
    bool threw = false;        // the call left a pending exception
};

class ScriptedJava {
public:
    static ScriptedJava& instance();

    // Makes this the engine's Java VM (eng::jni::setJavaVM); the calling
    // thread counts as attached.
    void install();
    // No Java side: eng::jni::setJavaVM(nullptr).
    void uninstall();
    bool installed() const;
    JavaVM* vm() { return &vm_; }
    JNIEnv* env() { return &env_; }

    // ---- the script
    void setAnyMethodExists(bool on);  // default true
    void setAnswer(const std::string& method, const std::string& text);
    void setAnswer(const std::string& cls, const std::string& method, const std::string& text);
    void setPresent(const std::string& method);
    void setPresent(const std::string& cls, const std::string& method);
    void setMissing(const std::string& method);
    void setMissing(const std::string& cls, const std::string& method);
    void setThrows(const std::string& method);
    void setThrows(const std::string& cls, const std::string& method);
    void setClassMissing(const std::string& cls);
    // Back to the default: any class and method exists, no answers.
    void clearScript();

    // ---- what happened
    // Whether calls are logged for calls() and callsTo() (default true; the
    // observer hears of every call either way). reset() turns it back on.
    void setLogging(bool on);
    const std::vector<JavaCallRecord>& calls() const { return calls_; }
    std::vector<JavaCallRecord> callsTo(const std::string& method) const;
    void clearCalls();
    const std::vector<std::string>& faults() const { return faults_; }
    void clearFaults();
    bool exceptionPending() const;
    std::size_t liveLocalRefs() const;    // local references not deleted
    std::size_t liveStringChars() const;  // GetStringUTFChars not released
    int attachCalls() const;              // AttachCurrentThread(AsDaemon) calls

    // clearScript + clearCalls + clearFaults, drops any pending exception and
    // frees every live reference. Keeps the installed state.
    void reset();

    // ---- used by the function tables (not part of the script API)
    struct Impl;

private:
    ScriptedJava();
    ~ScriptedJava();
    ScriptedJava(const ScriptedJava&) = delete;
    ScriptedJava& operator=(const ScriptedJava&) = delete;

    friend struct Impl;

    enum class Behaviour { Answer, Present, Missing, Throws };
    struct Rule {
        Behaviour behaviour = Behaviour::Present;
        std::string text;
    };
    struct Method {
        std::string cls, name, signature;
        std::vector<char> params;  // one type letter per parameter ('L' for objects and arrays)
        char ret = 'V';            // 'L' for objects and arrays
        bool returnsString = false;
    };
    enum class Kind { Class, String, Throwable };
    struct Ref {
        Kind kind;
        bool global = false;
    };

    void setRule(const std::string& cls, const std::string& method, Rule rule);
    const Rule* ruleFor(const std::string& cls, const std::string& method) const;
    void fault(const std::string& text);
    void freeAll();

    JNIInvokeInterface_ invokeTable_{};
    JNINativeInterface_ nativeTable_{};
    JavaVM vm_{};
    JNIEnv env_{};
    bool installed_ = false;

    mutable std::mutex mutex_;
    bool anyMethod_ = true;
    std::map<std::pair<std::string, std::string>, Rule> rules_;  // ("" or class, method)
    std::set<std::string> missingClasses_;
    std::vector<Method> methods_;  // interned; a jmethodID is index + 1
    std::map<std::string, std::size_t> methodIndex_;
    std::unordered_map<_jobject*, Ref> refs_;
    std::unordered_map<const char*, std::unique_ptr<char[]>> utfChars_;
    std::optional<std::pair<std::string, std::string>> pending_;  // exception class, message
    std::vector<JavaCallRecord> calls_;
    bool logging_ = true;
    std::vector<std::string> faults_;
    int attachCalls_ = 0;
};

}  // namespace eng::host
