// The scripted Java side: the JNI function tables are filled with functions
// that answer from the script; every table entry that is not implemented
// points at a function that records a fault, so an unexpected JNI use shows
// up in faults() instead of jumping through a null pointer.
#include "host/driver/ScriptedJava.h"

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Jni.h"
#include "engine/Observer.h"

namespace eng::host {
namespace {

// The objects behind the references the fake hands out. Each derives from
// the jni.h class of its reference type, so the conversions are plain
// static_casts.
struct FakeClass : _jclass {
    // Exactly the string given to FindClass; class-specific rules are compared with it character
    // by character.
    std::string path;
};
struct FakeString : _jstring {
    std::string utf;
};
struct FakeThrowable : _jthrowable {
    std::string cls, message;
};

// One flag per thread, read by GetEnv. A thread gets it by attaching or by calling install, and
// loses it by detaching.
thread_local bool t_attached = false;

const char* const kNoSuchMethod = "java/lang/NoSuchMethodError";
const char* const kNoClassDef = "java/lang/NoClassDefFoundError";

// Parses a method signature into one letter per parameter and the return
// letter ('L' for any object or array). False when malformed.
bool parseSignature(const std::string& sig, std::vector<char>& params, char& ret) {
    // Example: "(I[Ljava/lang/String;J)V" gives the parameters I, L, J and the return letter V.
    params.clear();
    std::size_t i = 0;
    // Reads one type at i and moves i past it. After a false the whole signature is given up, so
    // the position of i no longer matters.
    auto readType = [&](char& out, bool allowVoid) -> bool {
        if (i >= sig.size()) return false;
        char c = sig[i];
        if (c == '[') {
            while (i < sig.size() && sig[i] == '[') ++i;
            if (i >= sig.size()) return false;
            char e = sig[i];
            if (e == 'L') {
                std::size_t semi = sig.find(';', i);
                // Refuses a class name without its closing semicolon, and the empty name in "L;".
                if (semi == std::string::npos || semi == i + 1) return false;
                i = semi + 1;
            } else if (std::strchr("ZBCSIJFD", e) && e != '\0') {
                ++i;
            } else {
                return false;
            }
            // An array is a reference whatever its elements are, so "[[I" becomes the same letter
            // as an object.
            out = 'L';
            return true;
        }
        if (c == 'L') {
            std::size_t semi = sig.find(';', i);
            if (semi == std::string::npos || semi == i + 1) return false;
            i = semi + 1;
            out = 'L';
            return true;
        }
        // V is accepted just as a return type. The NUL test is needed because strchr also finds
        // the terminator of its list and would take a NUL byte for a type letter.
        if ((c == 'V' && allowVoid) || (c != 'V' && c != '\0' && std::strchr("ZBCSIJFD", c))) {
            ++i;
            out = c;
            return true;
        }
        return false;
    };
    if (sig.empty() || sig[0] != '(') return false;
    i = 1;
    while (i < sig.size() && sig[i] != ')') {
        char t = 0;
        if (!readType(t, false)) return false;
        params.push_back(t);
    }
    if (i >= sig.size()) return false;
    ++i;  // ')'
    if (!readType(ret, true)) return false;
    // Anything left after the return type makes the signature malformed, as in "()VV".
    return i == sig.size();
}

// Tells a String return from other objects, which share the letter L. Only for a String does
// perform build a result object.
bool endsWithString(const std::string& sig) {
    static const std::string kString = ")Ljava/lang/String;";
    return sig.size() >= kString.size() && sig.compare(sig.size() - kString.size(), kString.size(), kString) == 0;
}

// Cuts toward zero: 2.9 gives 2 and -2.9 gives -2. NaN, infinities and values near or past the
// limits of long long give 0, since the cast would be undefined for what does not fit.
long long truncated(double d) {
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return 0;
    return static_cast<long long>(d);
}

// Walks the variable arguments by the parameter letters, as nothing else tells their types. For
// "(ILjava/lang/String;J)V" called with 5, a string and 7 the result is 5, 7.
std::vector<long long> argsFromList(const std::vector<char>& params, va_list ap) {
    std::vector<long long> out;
    for (char p : params) {
        switch (p) {
        case 'Z': case 'B': case 'C': case 'S': case 'I':
            out.push_back(va_arg(ap, int));  // promoted through "..."
            break;
        case 'J':
            out.push_back(va_arg(ap, jlong));
            break;
        // A float is promoted to double in a variable argument list, so both letters read a
        // double.
        case 'F': case 'D':
            out.push_back(truncated(va_arg(ap, double)));
            break;
        // References are not recorded, but each must still be taken off the list, or the next
        // argument would be read from its place.
        default:
            (void)va_arg(ap, jobject);
            break;
        }
    }
    return out;
}

// The array counterpart of argsFromList. Entries are reached by index, so a reference is simply
// passed over; a null array gives an empty list.
std::vector<long long> argsFromArray(const std::vector<char>& params, const jvalue* a) {
    std::vector<long long> out;
    if (!a) return out;
    for (std::size_t k = 0; k < params.size(); ++k) {
        switch (params[k]) {
        case 'Z': out.push_back(a[k].z); break;
        case 'B': out.push_back(a[k].b); break;
        case 'C': out.push_back(a[k].c); break;
        case 'S': out.push_back(a[k].s); break;
        case 'I': out.push_back(a[k].i); break;
        case 'J': out.push_back(a[k].j); break;
        case 'F': out.push_back(truncated(a[k].f)); break;
        case 'D': out.push_back(truncated(a[k].d)); break;
        default: break;
        }
    }
    return out;
}

}  // namespace

// The functions of the two tables. They reach the one instance; every one
// takes the lock for the time it touches the state and reports to the
// observer after releasing it.
struct ScriptedJava::Impl {
    using Lock = std::lock_guard<std::mutex>;

    static ScriptedJava& self() { return ScriptedJava::instance(); }

    // Called with the lock held.
    static void requireNoPending(ScriptedJava& s, const char* fn) {
        // Records a fault and lets the call go on. JNI allows few functions while an exception is
        // pending, and those that may run then, such as the exception functions and the deletes,
        // do not make this check.
        if (s.pending_) s.fault(std::string(fn) + " called while an exception is pending");
    }
    static void raise(ScriptedJava& s, const char* cls, const std::string& message) {
        // Replaces an exception that is already pending; just the latest one is kept.
        s.pending_ = std::make_pair(std::string(cls), message);
    }
    // Looks the pointer up without dereferencing it, so a deleted or foreign reference can be
    // tested. Null is not in the map and counts as not live.
    static bool isLive(const ScriptedJava& s, jobject o, Kind kind) {
        auto it = s.refs_.find(o);
        return it != s.refs_.end() && it->second.kind == kind;
    }
    // Enters a new object into refs_, which decides what is live and what freeAll deletes. An
    // object that skipped this step would be refused by the other functions and never freed.
    static jobject track(ScriptedJava& s, jobject o, Kind kind, bool global) {
        s.refs_[o] = Ref{kind, global};
        return o;
    }
    // Needs the lock held, like the other helpers that take s. The result is a local reference, to
    // be given back through DeleteLocalRef.
    static jstring newString(ScriptedJava& s, const std::string& utf) {
        auto* str = new FakeString;
        str->utf = utf;
        track(s, str, Kind::String, false);
        return str;
    }
    // Deletes through the concrete type, because the jni.h classes have no virtual destructor and
    // the strings inside would not be destroyed. The kind must be the one the object was tracked
    // with; removing the refs_ entry is left to the caller.
    static void destroy(jobject o, Kind kind) {
        switch (kind) {
        case Kind::Class: delete static_cast<FakeClass*>(static_cast<_jclass*>(o)); break;
        case Kind::String: delete static_cast<FakeString*>(static_cast<_jstring*>(o)); break;
        case Kind::Throwable: delete static_cast<FakeThrowable*>(static_cast<_jthrowable*>(o)); break;
        }
    }
    // Makes a second object instead of counting references, so the old and the new reference can
    // be deleted in either order.
    static jobject copyOf(ScriptedJava& s, jobject o, Kind kind, bool global) {
        switch (kind) {
        case Kind::Class: {
            auto* c = new FakeClass;
            c->path = static_cast<FakeClass*>(static_cast<_jclass*>(o))->path;
            return track(s, c, kind, global);
        }
        case Kind::String: {
            auto* c = new FakeString;
            c->utf = static_cast<FakeString*>(static_cast<_jstring*>(o))->utf;
            return track(s, c, kind, global);
        }
        case Kind::Throwable: {
            auto* c = new FakeThrowable;
            auto* t = static_cast<FakeThrowable*>(static_cast<_jthrowable*>(o));
            c->cls = t->cls;
            c->message = t->message;
            return track(s, c, kind, global);
        }
        }
        return nullptr;
    }
    // Callers turn the null result into their own neutral value, 0 or null, after the fault is
    // noted.
    static const FakeString* stringOf(ScriptedJava& s, jstring str, const char* fn) {
        if (!isLive(s, str, Kind::String)) {
            s.fault(std::string(fn) + " given something that is not a live string");
            return nullptr;
        }
        return static_cast<const FakeString*>(str);
    }

    // ---- invocation interface
    static jint DestroyJavaVM(JavaVM*) {
        Lock lock(self().mutex_);
        self().fault("DestroyJavaVM called");
        return JNI_ERR;
    }
    static jint AttachCurrentThread(JavaVM*, void** penv, void*) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        // Counts each call, even from a thread that is already attached.
        ++s.attachCalls_;
        t_attached = true;
        // All threads share the one env_.
        if (penv) *penv = &s.env_;
        return penv ? JNI_OK : JNI_ERR;
    }
    static jint DetachCurrentThread(JavaVM*) {
        // Local references are not released here, so one the thread forgot to delete still shows
        // in liveLocalRefs.
        t_attached = false;
        return JNI_OK;
    }
    static jint GetEnv(JavaVM*, void** penv, jint version) {
        ScriptedJava& s = self();
        if (!penv) return JNI_ERR;
        *penv = nullptr;
        // The version is judged before the attachment, so an unknown version gives JNI_EVERSION on
        // a detached thread too.
        switch (version) {
        case JNI_VERSION_1_1: case JNI_VERSION_1_2: case JNI_VERSION_1_4: case JNI_VERSION_1_6:
        case JNI_VERSION_1_8: case JNI_VERSION_9: case JNI_VERSION_10:
            break;
        default:
            return JNI_EVERSION;
        }
        if (!t_attached) return JNI_EDETACHED;
        *penv = &s.env_;
        return JNI_OK;
    }

    // ---- native interface: classes and methods
    static jint GetVersion(JNIEnv*) { return JNI_VERSION_10; }

    // Finds a class of any name unless setClassMissing named it. Each success makes a new local
    // reference, even for a name found before.
    static jclass FindClass(JNIEnv*, const char* name) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        requireNoPending(s, "FindClass");
        if (!name) {
            s.fault("FindClass given a null name");
            raise(s, kNoClassDef, "(null)");
            return nullptr;
        }
        if (s.missingClasses_.count(name)) {
            raise(s, kNoClassDef, name);
            return nullptr;
        }
        auto* c = new FakeClass;
        c->path = name;
        track(s, c, Kind::Class, false);
        return c;
    }

    static jmethodID GetStaticMethodID(JNIEnv*, jclass cls, const char* name, const char* sig) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        requireNoPending(s, "GetStaticMethodID");
        // Must come before the cast below, which reads the object.
        if (!isLive(s, cls, Kind::Class)) {
            s.fault("GetStaticMethodID given something that is not a live class");
            raise(s, kNoSuchMethod, name ? name : "(null)");
            return nullptr;
        }
        if (!name || !sig) {
            s.fault("GetStaticMethodID given a null name or signature");
            raise(s, kNoSuchMethod, name ? name : "(null)");
            return nullptr;
        }
        const std::string& path = static_cast<FakeClass*>(cls)->path;
        Method m;
        m.cls = path;
        m.name = name;
        m.signature = sig;
        if (!parseSignature(m.signature, m.params, m.ret)) {
            // A bad signature fails like an unknown method, with an exception and without a fault.
            raise(s, kNoSuchMethod, m.name + " " + m.signature + " (malformed signature)");
            return nullptr;
        }
        const Rule* rule = s.ruleFor(path, m.name);
        // A rule decides first: Answer, Present and Throws all mean the method exists, and Throws
        // fails at the call rather than here. Without a rule anyMethod_ decides.
        bool exists = rule ? rule->behaviour != Behaviour::Missing : s.anyMethod_;
        if (!exists) {
            raise(s, kNoSuchMethod, m.name + m.signature);
            return nullptr;
        }
        m.returnsString = endsWithString(m.signature);
        // The newlines keep the three parts apart, so class "ab" with method "c" differs from "a"
        // with "bc". Built before m is moved into the list below.
        std::string key = m.cls + '\n' + m.name + '\n' + m.signature;
        auto it = s.methodIndex_.find(key);
        std::size_t index;
        if (it != s.methodIndex_.end()) {
            // A repeated lookup gives the same id, so methods_ grows by distinct methods and not
            // by lookups.
            index = it->second;
        } else {
            index = s.methods_.size();
            s.methods_.push_back(std::move(m));
            s.methodIndex_.emplace(key, index);
        }
        // One is added because a null id means failure: the entry at index 0 gets id 1. methodOf
        // takes the one off again.
        return reinterpret_cast<jmethodID>(static_cast<std::uintptr_t>(index + 1));
    }

    // Finds the method behind an id; false (and a fault) for a bad id.
    static bool methodOf(jmethodID id, const char* fn, Method& out) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        std::uintptr_t v = reinterpret_cast<std::uintptr_t>(id);
        if (v == 0 || v > s.methods_.size()) {
            // perform normally makes this check, but a call with a bad id does not get that far.
            requireNoPending(s, fn);
            s.fault(std::string(fn) + " given a method id this side never handed out");
            return false;
        }
        // Copied out under the lock, since another thread's lookup may grow methods_ and move its
        // elements.
        out = s.methods_[v - 1];
        return true;
    }

    // After a throw the answer is empty and the result null, so the callers return null, false or
    // 0 while the exception stays pending.
    struct Outcome {
        bool threw = false;
        std::string answer;
        jobject result = nullptr;
    };

    // Runs a call of `m` expecting a return of kind `want` ('V', 'L', 'Z'
    // or 'I'), logs it and reports it.
    static Outcome perform(const char* fn, const Method& m, char want, std::vector<long long> args) {
        ScriptedJava& s = self();
        Outcome out;
        JavaCallRecord rec;
        {
            Lock lock(s.mutex_);
            requireNoPending(s, fn);
            bool matches = want == 'L' ? m.ret == 'L'
                           : want == 'Z' ? m.ret == 'Z'
                           : want == 'I' ? m.ret == 'I'
                                         : m.ret == 'V';
            // A mismatch is noted, yet the call still runs and is logged.
            if (!matches) s.fault(std::string(fn) + " used for " + m.name + m.signature);
            // Looked up at each call, so a changed rule also takes effect for method ids fetched
            // earlier.
            const Rule* rule = s.ruleFor(m.cls, m.name);
            if (rule && rule->behaviour == Behaviour::Throws) {
                raise(s, "java/lang/RuntimeException", "scripted failure in " + m.name);
                out.threw = true;
            } else if (rule && rule->behaviour == Behaviour::Missing) {
                // Made missing after it was looked up: the class changed under us.
                raise(s, kNoSuchMethod, m.name + m.signature);
                out.threw = true;
            } else if (m.ret != 'V' && rule && rule->behaviour == Behaviour::Answer) {
                // An answer scripted for a void method is ignored, and a method without an answer
                // keeps the empty text.
                out.answer = rule->text;
            }
            if (!out.threw && want == 'L' && m.returnsString) out.result = newString(s, out.answer);
            rec.cls = m.cls;
            rec.method = m.name;
            rec.signature = m.signature;
            rec.args = std::move(args);
            rec.returnsText = m.returnsString;
            rec.answer = out.answer;
            rec.threw = out.threw;
            // Turning logging off stops this list from growing; the observer is still told below.
            if (s.logging_) s.calls_.push_back(rec);
        }
        // Runs after the block has released the lock. The mutex is not recursive, so an observer
        // that queried this object would otherwise block itself.
        eng::observer()->javaCall(rec.cls, rec.method, rec.args, rec.returnsText, rec.answer, false);
        return out;
    }

    // Exact match: "TRUE", "yes" and the empty answer all count as false.
    static jboolean boolAnswer(const Outcome& o) {
        return (o.answer == "true" || o.answer == "1") ? JNI_TRUE : JNI_FALSE;
    }
    // Reads leading digits, so "42abc" gives 42 and an empty answer 0. What does not fit an int
    // gives 0 as well: "3000000000" is 0, not a cut-off value.
    static jint intAnswer(const Outcome& o) {
        long long v = std::strtoll(o.answer.c_str(), nullptr, 10);
        if (v > INT32_MAX || v < INT32_MIN) return 0;
        return static_cast<jint>(v);
    }

    // The method is looked up first because its parameter letters are needed to read ap; for a bad
    // id no argument is read. The class argument is ignored, as the id already carries the class.
    static void CallStaticVoidMethodV(JNIEnv*, jclass, jmethodID id, va_list ap) {
        Method m;
        if (!methodOf(id, "CallStaticVoidMethod", m)) return;
        perform("CallStaticVoidMethod", m, 'V', argsFromList(m.params, ap));
    }
    // Only wraps the V form. va_end has to be called in the same function as va_start, so it sits
    // here and not in the callee.
    static void CallStaticVoidMethod(JNIEnv* env, jclass cls, jmethodID id, ...) {
        va_list ap;
        va_start(ap, id);
        CallStaticVoidMethodV(env, cls, id, ap);
        va_end(ap);
    }
    static void CallStaticVoidMethodA(JNIEnv*, jclass, jmethodID id, const jvalue* a) {
        Method m;
        if (!methodOf(id, "CallStaticVoidMethodA", m)) return;
        perform("CallStaticVoidMethodA", m, 'V', argsFromArray(m.params, a));
    }

    // A non-null result is a new local reference that the caller has to delete.
    static jobject CallStaticObjectMethodV(JNIEnv*, jclass, jmethodID id, va_list ap) {
        Method m;
        if (!methodOf(id, "CallStaticObjectMethod", m)) return nullptr;
        return perform("CallStaticObjectMethod", m, 'L', argsFromList(m.params, ap)).result;
    }
    static jobject CallStaticObjectMethod(JNIEnv* env, jclass cls, jmethodID id, ...) {
        va_list ap;
        va_start(ap, id);
        jobject r = CallStaticObjectMethodV(env, cls, id, ap);
        va_end(ap);
        return r;
    }
    static jobject CallStaticObjectMethodA(JNIEnv*, jclass, jmethodID id, const jvalue* a) {
        Method m;
        if (!methodOf(id, "CallStaticObjectMethodA", m)) return nullptr;
        return perform("CallStaticObjectMethodA", m, 'L', argsFromArray(m.params, a)).result;
    }

    // A bad id, a scripted exception and a missing answer all read as false; ExceptionCheck tells
    // the exception apart.
    static jboolean CallStaticBooleanMethodV(JNIEnv*, jclass, jmethodID id, va_list ap) {
        Method m;
        if (!methodOf(id, "CallStaticBooleanMethod", m)) return JNI_FALSE;
        return boolAnswer(perform("CallStaticBooleanMethod", m, 'Z', argsFromList(m.params, ap)));
    }
    static jboolean CallStaticBooleanMethod(JNIEnv* env, jclass cls, jmethodID id, ...) {
        va_list ap;
        va_start(ap, id);
        jboolean r = CallStaticBooleanMethodV(env, cls, id, ap);
        va_end(ap);
        return r;
    }
    static jboolean CallStaticBooleanMethodA(JNIEnv*, jclass, jmethodID id, const jvalue* a) {
        Method m;
        if (!methodOf(id, "CallStaticBooleanMethodA", m)) return JNI_FALSE;
        return boolAnswer(perform("CallStaticBooleanMethodA", m, 'Z', argsFromArray(m.params, a)));
    }

    // Zero can likewise mean a bad id, an exception or an answer that is no number.
    static jint CallStaticIntMethodV(JNIEnv*, jclass, jmethodID id, va_list ap) {
        Method m;
        if (!methodOf(id, "CallStaticIntMethod", m)) return 0;
        return intAnswer(perform("CallStaticIntMethod", m, 'I', argsFromList(m.params, ap)));
    }
    static jint CallStaticIntMethod(JNIEnv* env, jclass cls, jmethodID id, ...) {
        va_list ap;
        va_start(ap, id);
        jint r = CallStaticIntMethodV(env, cls, id, ap);
        va_end(ap);
        return r;
    }
    static jint CallStaticIntMethodA(JNIEnv*, jclass, jmethodID id, const jvalue* a) {
        Method m;
        if (!methodOf(id, "CallStaticIntMethodA", m)) return 0;
        return intAnswer(perform("CallStaticIntMethodA", m, 'I', argsFromArray(m.params, a)));
    }

    // ---- references
    static void DeleteLocalRef(JNIEnv*, jobject o) {
        if (!o) return;
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        auto it = s.refs_.find(o);
        // A second delete of the same reference ends here as a fault instead of freeing the object
        // twice.
        if (it == s.refs_.end()) {
            s.fault("DeleteLocalRef given a reference that is not live");
            return;
        }
        if (it->second.global) {
            s.fault("DeleteLocalRef given a global reference");
            return;
        }
        // Copied before the erase, which makes the iterator invalid.
        Kind kind = it->second.kind;
        s.refs_.erase(it);
        destroy(o, kind);
    }
    // Serves both kinds of new reference. The source may be local or global and stays live; the
    // copy has to be deleted with the function that fits its own kind.
    static jobject NewRef(jobject o, bool global, const char* fn) {
        if (!o) return nullptr;
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        requireNoPending(s, fn);
        auto it = s.refs_.find(o);
        if (it == s.refs_.end()) {
            s.fault(std::string(fn) + " given a reference that is not live");
            return nullptr;
        }
        return copyOf(s, o, it->second.kind, global);
    }
    static jobject NewGlobalRef(JNIEnv*, jobject o) { return NewRef(o, true, "NewGlobalRef"); }
    static jobject NewLocalRef(JNIEnv*, jobject o) { return NewRef(o, false, "NewLocalRef"); }
    static void DeleteGlobalRef(JNIEnv*, jobject o) {
        if (!o) return;
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        auto it = s.refs_.find(o);
        // A local reference passed by mistake is reported and stays live.
        if (it == s.refs_.end() || !it->second.global) {
            s.fault("DeleteGlobalRef given something that is not a live global reference");
            return;
        }
        Kind kind = it->second.kind;
        s.refs_.erase(it);
        destroy(o, kind);
    }
    // There is no limit on local references here, so the request succeeds whatever the count.
    static jint EnsureLocalCapacity(JNIEnv*, jint) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        requireNoPending(s, "EnsureLocalCapacity");
        return JNI_OK;
    }
    static jboolean IsSameObject(JNIEnv*, jobject a, jobject b) { return a == b ? JNI_TRUE : JNI_FALSE; }

    // ---- exceptions
    static jthrowable ExceptionOccurred(JNIEnv*) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        if (!s.pending_) return nullptr;
        // Each call makes another local reference to be deleted, and the exception stays pending
        // until it is cleared or described.
        auto* t = new FakeThrowable;
        t->cls = s.pending_->first;
        t->message = s.pending_->second;
        track(s, t, Kind::Throwable, false);
        return t;
    }
    static void ExceptionDescribe(JNIEnv*) {
        ScriptedJava& s = self();
        // Built under the lock and printed after its release, so the write to stderr does not hold
        // up other threads.
        std::string line;
        {
            Lock lock(s.mutex_);
            if (!s.pending_) return;
            line = "scripted Java exception: " + s.pending_->first + ": " + s.pending_->second + "\n";
            s.pending_.reset();  // describing clears it, as a VM does
        }
        std::fputs(line.c_str(), stderr);
    }
    static void ExceptionClear(JNIEnv*) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        s.pending_.reset();
    }
    static jboolean ExceptionCheck(JNIEnv*) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        return s.pending_ ? JNI_TRUE : JNI_FALSE;
    }
    // In a real VM this does not return. Here it leaves a fault and the run goes on, so code after
    // the call does execute.
    static void FatalError(JNIEnv*, const char* msg) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        s.fault(std::string("FatalError: ") + (msg ? msg : "(null)"));
    }

    // ---- strings (modified UTF-8 is treated as plain bytes)
    static jstring NewStringUTF(JNIEnv*, const char* utf) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        requireNoPending(s, "NewStringUTF");
        if (!utf) {
            // Gives null and a fault, but no exception is raised.
            s.fault("NewStringUTF given a null pointer");
            return nullptr;
        }
        return newString(s, utf);
    }
    static jsize GetStringUTFLength(JNIEnv*, jstring str) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        requireNoPending(s, "GetStringUTFLength");
        const FakeString* fs = stringOf(s, str, "GetStringUTFLength");
        // Bytes without the terminating NUL, so a buffer for the text needs one more.
        return fs ? static_cast<jsize>(fs->utf.size()) : 0;
    }
    static jsize GetStringLength(JNIEnv*, jstring str) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        requireNoPending(s, "GetStringLength");
        const FakeString* fs = stringOf(s, str, "GetStringLength");
        if (!fs) return 0;
        jsize units = 0;  // UTF-16 code units
        for (unsigned char c : fs->utf) {
            // Continuation bytes add nothing, and a lead byte from 0xF0 up stands for a surrogate
            // pair. Thus "a" counts 1, the two bytes C3 A9 count 1 and a four-byte character
            // counts 2.
            if ((c & 0xC0) == 0x80) continue;
            units += (c >= 0xF0) ? 2 : 1;
        }
        return units;
    }
    // Hands out a separate copy, which lives in utfChars_ until it is released, even if the string
    // reference is deleted first.
    static const char* GetStringUTFChars(JNIEnv*, jstring str, jboolean* isCopy) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        requireNoPending(s, "GetStringUTFChars");
        const FakeString* fs = stringOf(s, str, "GetStringUTFChars");
        if (!fs) return nullptr;
        auto buf = std::make_unique<char[]>(fs->utf.size() + 1);
        std::memcpy(buf.get(), fs->utf.c_str(), fs->utf.size() + 1);
        // Taken before the move: the buffer keeps its address when the map takes over ownership,
        // and that address is the key for the release.
        const char* p = buf.get();
        s.utfChars_.emplace(p, std::move(buf));
        if (isCopy) *isCopy = JNI_TRUE;
        return p;
    }
    static void ReleaseStringUTFChars(JNIEnv*, jstring str, const char* chars) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        // No return after this fault: the buffer is still released below, so a wrong string does
        // not also leak the characters.
        if (!isLive(s, str, Kind::String)) s.fault("ReleaseStringUTFChars given something that is not a live string");
        if (s.utfChars_.erase(chars) == 0) s.fault("ReleaseStringUTFChars given characters this side never handed out");
    }

    // The slot is the index in JNINativeInterface_, counted from 0 with the reserved entries
    // included, which tells which function was used.
    static void unimplemented(std::size_t slot) {
        ScriptedJava& s = self();
        Lock lock(s.mutex_);
        s.fault("unimplemented JNI function called (function table slot " + std::to_string(slot) + ")");
    }
};

namespace {

// Treats the table as a plain row of pointers. The assertion below stops the build if its size is
// not a whole number of them.
constexpr std::size_t kNativeSlots = sizeof(JNINativeInterface_) / sizeof(void*);
static_assert(sizeof(JNINativeInterface_) % sizeof(void*) == 0);
using SlotFn = std::intptr_t (*)();

// One function for each slot, since a call through the table does not say which entry it came
// through; the number is fixed in N. The 0 returned reads as null, false or zero.
template <std::size_t N>
std::intptr_t unimplementedSlot() {
    ScriptedJava::Impl::unimplemented(N);
    return 0;
}

// Expands to the functions for slots 0, 1, 2 and so on, so element i reports slot i.
template <std::size_t... I>
constexpr std::array<SlotFn, sizeof...(I)> makeSlots(std::index_sequence<I...>) {
    return {&unimplementedSlot<I>...};
}

}  // namespace

// Built on first use. The table functions are static and get no object of their own, so they
// depend on this one instance.
ScriptedJava& ScriptedJava::instance() {
    static ScriptedJava s;
    return s;
}

ScriptedJava::ScriptedJava() {
    using I = Impl;
    invokeTable_.DestroyJavaVM = &I::DestroyJavaVM;
    invokeTable_.AttachCurrentThread = &I::AttachCurrentThread;
    invokeTable_.DetachCurrentThread = &I::DetachCurrentThread;
    invokeTable_.GetEnv = &I::GetEnv;
    // Daemon threads are treated like others, as no VM shutdown waits for them.
    invokeTable_.AttachCurrentThreadAsDaemon = &I::AttachCurrentThread;
    vm_.functions = &invokeTable_;

    // Every entry first records a fault; the reserved ones stay null.
    static constexpr std::array<SlotFn, kNativeSlots> slots = makeSlots(std::make_index_sequence<kNativeSlots>{});
    // The fill has to come before the assignments below, which replace the entries that are
    // implemented; the other way round it would wipe them out. The bytes are copied because each
    // entry has its own function pointer type.
    auto* raw = reinterpret_cast<unsigned char*>(&nativeTable_);
    for (std::size_t i = 4; i < kNativeSlots; ++i) std::memcpy(raw + i * sizeof(void*), &slots[i], sizeof(void*));

    JNINativeInterface_& t = nativeTable_;
    t.GetVersion = &I::GetVersion;
    t.FindClass = &I::FindClass;
    t.GetStaticMethodID = &I::GetStaticMethodID;
    // The C++ wrappers in jni.h pass variable arguments on to the V entry, while C-style calls use
    // the plain one, so all three forms are filled in.
    t.CallStaticVoidMethod = &I::CallStaticVoidMethod;
    t.CallStaticVoidMethodV = &I::CallStaticVoidMethodV;
    t.CallStaticVoidMethodA = &I::CallStaticVoidMethodA;
    t.CallStaticObjectMethod = &I::CallStaticObjectMethod;
    t.CallStaticObjectMethodV = &I::CallStaticObjectMethodV;
    t.CallStaticObjectMethodA = &I::CallStaticObjectMethodA;
    t.CallStaticBooleanMethod = &I::CallStaticBooleanMethod;
    t.CallStaticBooleanMethodV = &I::CallStaticBooleanMethodV;
    t.CallStaticBooleanMethodA = &I::CallStaticBooleanMethodA;
    t.CallStaticIntMethod = &I::CallStaticIntMethod;
    t.CallStaticIntMethodV = &I::CallStaticIntMethodV;
    t.CallStaticIntMethodA = &I::CallStaticIntMethodA;
    t.DeleteLocalRef = &I::DeleteLocalRef;
    t.NewLocalRef = &I::NewLocalRef;
    t.NewGlobalRef = &I::NewGlobalRef;
    t.DeleteGlobalRef = &I::DeleteGlobalRef;
    t.EnsureLocalCapacity = &I::EnsureLocalCapacity;
    t.IsSameObject = &I::IsSameObject;
    t.ExceptionOccurred = &I::ExceptionOccurred;
    t.ExceptionDescribe = &I::ExceptionDescribe;
    t.ExceptionClear = &I::ExceptionClear;
    t.ExceptionCheck = &I::ExceptionCheck;
    t.FatalError = &I::FatalError;
    t.NewStringUTF = &I::NewStringUTF;
    t.GetStringUTFLength = &I::GetStringUTFLength;
    t.GetStringLength = &I::GetStringLength;
    t.GetStringUTFChars = &I::GetStringUTFChars;
    t.ReleaseStringUTFChars = &I::ReleaseStringUTFChars;
    env_.functions = &nativeTable_;
}

ScriptedJava::~ScriptedJava() {
    // Withdraws the VM only if it is still this one, so another VM set since then is left in
    // place.
    if (installed_ && eng::jni::getJavaVM() == &vm_) eng::jni::setJavaVM(nullptr);
    freeAll();
}

void ScriptedJava::install() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        installed_ = true;
    }
    // The installing thread counts as attached, so its GetEnv works at once; other threads must
    // attach first.
    t_attached = true;
    eng::jni::setJavaVM(&vm_);
}

// Keeps the rules, the call log and the live references, so a later install goes on with the same
// script.
void ScriptedJava::uninstall() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        installed_ = false;
    }
    eng::jni::setJavaVM(nullptr);
}

bool ScriptedJava::installed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return installed_;
}

void ScriptedJava::setAnyMethodExists(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    anyMethod_ = on;
}

// An empty class means any class. A new rule replaces the earlier one for the same pair, so
// setPresent after setAnswer also drops the text.
void ScriptedJava::setRule(const std::string& cls, const std::string& method, Rule rule) {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_[{cls, method}] = std::move(rule);
}

void ScriptedJava::setAnswer(const std::string& method, const std::string& text) {
    setRule("", method, Rule{Behaviour::Answer, text});
}
void ScriptedJava::setAnswer(const std::string& cls, const std::string& method, const std::string& text) {
    setRule(cls, method, Rule{Behaviour::Answer, text});
}
void ScriptedJava::setPresent(const std::string& method) { setRule("", method, Rule{Behaviour::Present, ""}); }
void ScriptedJava::setPresent(const std::string& cls, const std::string& method) {
    setRule(cls, method, Rule{Behaviour::Present, ""});
}
void ScriptedJava::setMissing(const std::string& method) { setRule("", method, Rule{Behaviour::Missing, ""}); }
void ScriptedJava::setMissing(const std::string& cls, const std::string& method) {
    setRule(cls, method, Rule{Behaviour::Missing, ""});
}
void ScriptedJava::setThrows(const std::string& method) { setRule("", method, Rule{Behaviour::Throws, ""}); }
void ScriptedJava::setThrows(const std::string& cls, const std::string& method) {
    setRule(cls, method, Rule{Behaviour::Throws, ""});
}

// Makes FindClass fail for this exact name; method lookups on a class reference obtained earlier
// still go by the rules.
void ScriptedJava::setClassMissing(const std::string& cls) {
    std::lock_guard<std::mutex> lock(mutex_);
    missingClasses_.insert(cls);
}

// Drops what was scripted and nothing else: the call log, faults, references and a pending
// exception stay, unlike in reset.
void ScriptedJava::clearScript() {
    std::lock_guard<std::mutex> lock(mutex_);
    anyMethod_ = true;
    rules_.clear();
    missingClasses_.clear();
}

// A rule for the class wins over one for any class, whichever was set first. Call it with the lock
// held and do not keep the pointer past it, since a rule change may remove or rewrite the entry.
const ScriptedJava::Rule* ScriptedJava::ruleFor(const std::string& cls, const std::string& method) const {
    auto it = rules_.find({cls, method});
    if (it != rules_.end()) return &it->second;
    it = rules_.find({std::string(), method});
    return it != rules_.end() ? &it->second : nullptr;
}

std::vector<JavaCallRecord> ScriptedJava::callsTo(const std::string& method) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<JavaCallRecord> out;
    for (const JavaCallRecord& r : calls_)
        if (r.method == method) out.push_back(r);
    return out;
}

void ScriptedJava::setLogging(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    logging_ = on;
}

void ScriptedJava::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

void ScriptedJava::clearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

bool ScriptedJava::exceptionPending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.has_value();
}

// Global references are not counted. A number that keeps rising over a run points to a missing
// DeleteLocalRef.
std::size_t ScriptedJava::liveLocalRefs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const auto& [o, ref] : refs_)
        if (!ref.global) ++n;
    return n;
}

// Buffers from GetStringUTFChars that were not released yet.
std::size_t ScriptedJava::liveStringChars() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return utfChars_.size();
}

int ScriptedJava::attachCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return attachCalls_;
}

// Called with the lock held.
void ScriptedJava::fault(const std::string& text) {
    faults_.push_back(text);
    // Also printed at once, so a fault shows even in a run that does not read the list.
    std::string line = "scripted Java: fault: " + text + "\n";
    std::fputs(line.c_str(), stderr);
}

// Deletes first and clears afterwards, so the map is not changed while it is walked. It takes no
// lock itself: reset calls it with the lock held.
void ScriptedJava::freeAll() {
    for (auto& [o, ref] : refs_) Impl::destroy(o, ref.kind);
    refs_.clear();
    utfChars_.clear();
}

// Back to the starting state except for installed_ and the method table. Method ids the engine has
// cached therefore still work, while references and string characters handed out before are gone
// and must not be used.
void ScriptedJava::reset() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        anyMethod_ = true;
        rules_.clear();
        missingClasses_.clear();
        calls_.clear();
        logging_ = true;
        faults_.clear();
        pending_.reset();
        freeAll();
        attachCalls_ = 0;
    }
}

}  // namespace eng::host
