// The game library in a real Java VM.
//
// This program starts the JDK's VM, lets the Java side load libgame.so with
// System.load (so the library's JNI load hook runs and the Java classes'
// native methods bind to it, as on a phone), starts the game through the
// library's host hooks, and then checks both directions of the conversation
// against small Java classes of its own (tests/jvm/java):
//   - Java -> native: the five entry points resolve and act; the rewarded-
//     video events do their work at the next frame, also when sent from
//     another Java thread;
//   - native -> Java: every bridge and activity call reaches its Java method
//     with the right name, signature and arguments, and the answers are read
//     as the game reads them.
// The VM runs with -Xcheck:jni and its messages are captured: any JNI misuse
// it reports (a call with an exception pending, a leaked local reference, a
// wrong signature) fails the test that caused it.
//
// The library's C++ operations are reached with dlsym by their exported
// (mangled) names, each checked to demangle to the operation meant, so no
// test-only code is shipped in the library. This program does not link the
// engine or the game: everything it calls runs inside the loaded library.
//
// When no VM can be created here, every test is skipped with the reason.
#include <cxxabi.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "frame/AdSponsor.h"
#include "frame/Pelvranoth.h"
#include "frame/PelvranothRewardListener.h"

namespace {

// Class names are kept in the slash form that FindClass takes.
constexpr const char* kCallLog = "jvmtest/CallLog";
constexpr const char* kRewardedClass = "com/sdk/pelvranoth/PelvranothRewardedAdmob";
constexpr const char* kAdLibraryClass = "com/brenquovix/adlibrary/AdMobManager";
constexpr int kFrameWidth = 1080;
constexpr int kFrameHeight = 1920;
// Length in seconds of the one frame that tick() passes to the library; 60 such frames make one
// second of game time.
constexpr float kFrame = 1.0f / 60;

// ---- the VM's own messages ----------------------------------------------------

std::mutex g_outputMutex;
// Guarded by g_outputMutex, since the VM may print from its own threads. The text only grows: a
// test remembers the size at its start and later reads from there, so nothing has to be cleared
// between tests.
std::string g_output;  // everything the VM printed

// The VM calls this in place of vfprintf. The text is formatted into a stack buffer first and, if
// it does not fit, a second time into a string of the exact size. A 600-character message gives n
// = 600, so the string is made 601 long for the terminator and then cut back to 600.
jint JNICALL captureVmOutput(FILE* stream, const char* format, va_list args) {
    va_list copy;
    // vsnprintf uses up the list it is given, so each pass works on its own copy and args stays
    // usable for the second pass.
    va_copy(copy, args);
    char small[512];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string text;
    // The comparison is strict because the terminator needs a byte: 511 characters fit in the
    // 512-byte buffer, 512 do not. A negative n (a formatting error) takes neither branch, leaves
    // the text empty and is returned to the VM as it is.
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(n));
    } else if (n > 0) {
        text.resize(static_cast<std::size_t>(n) + 1);
        va_copy(copy, args);
        std::vsnprintf(text.data(), text.size(), format, copy);
        va_end(copy);
        text.resize(static_cast<std::size_t>(n));
    }
    // The message is still passed on to its stream, so it shows up in the test's console output as
    // well as in the captured text.
    std::fputs(text.c_str(), stream ? stream : stderr);
    std::lock_guard<std::mutex> lock(g_outputMutex);
    g_output += text;
    return n;
}

// The result serves as a mark for vmOutputSince: whatever is printed later starts at this offset.
std::size_t vmOutputSize() {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    return g_output.size();
}

std::string vmOutputSince(std::size_t from) {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    // A mark equal to the current size means nothing was printed since and gives "". The check
    // also keeps substr from throwing on an offset past the end.
    return from < g_output.size() ? g_output.substr(from) : std::string();
}

// ---- the VM and the loaded library ------------------------------------------------

bool isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives the absolute path with symbolic links resolved, or the path unchanged when realpath fails.
// System.load insists on an absolute path, and the same string is used again to find the loaded
// library with dlopen.
std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The pending exception as text ("" when none); it is cleared.
std::string takeException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) return "";
    // Must come before the lookups below: JNI permits very few calls while an exception is
    // pending, and -Xcheck:jni would report them as misuse.
    env->ExceptionClear();
    // Stays as the result when toString cannot be found, throws or returns null, so that callers,
    // who take "" to mean success, still see the failure.
    std::string text = "a Java exception";
    jclass object = env->FindClass("java/lang/Object");
    jmethodID toString = object ? env->GetMethodID(object, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
        auto s = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        // toString is Java code and may throw in turn; that second exception is dropped so that
        // none is pending on return.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (s) {
            const char* chars = env->GetStringUTFChars(s, nullptr);
            if (chars) {
                text = chars;
                env->ReleaseStringUTFChars(s, chars);
            }
            env->DeleteLocalRef(s);
        }
    } else {
        // A failed FindClass or GetMethodID leaves an exception of its own pending.
        env->ExceptionClear();
    }
    if (object) env->DeleteLocalRef(object);
    env->DeleteLocalRef(thrown);
    return text;
}

// The one VM and the one running game that the tests share. The two texts decide what becomes of a
// test: with skipReason set it is skipped, with failure set it fails, and with both empty the
// pointers below are set and may be used unchecked.
struct Host {
    std::string skipReason;  // no VM could be created here
    std::string failure;     // the VM runs but the game library could not be loaded or started
    JavaVM* vm = nullptr;
    // Belongs to the thread that created the VM. A JNIEnv is valid on its own thread only, so the
    // helpers that use it must run there.
    JNIEnv* env = nullptr;
    void* game = nullptr;  // libgame.so, as the VM loaded it
    // Points at the library's own variable: writing through it changes the state the game sees.
    bool* lockManage = nullptr;
    void (*tick)(float) = nullptr;

    Host() { start(); }

    // Works in stages and returns at the first that fails. Up to and including the VM's creation a
    // failure goes to skipReason; once the VM runs, it goes to failure, because from there on the
    // library itself is at stake.
    void start() {
        const std::string classes = JVM_TEST_CLASSES;
        if (!isDirectory(classes)) {
            skipReason =
                "the test's Java classes were not compiled (no javac found when the build was configured;"
                " expected them in \"" +
                classes + "\")";
            return;
        }
        // The VM library is opened at run time instead of being linked, so a machine without it
        // ends in a skip and not in a program that cannot start.
        void* jvm = ::dlopen(JVM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!jvm) {
            const char* why = ::dlerror();
            skipReason = std::string("cannot load the JDK's VM library \"") + JVM_LIBRARY + "\": " + (why ? why : "?");
            return;
        }
        using CreateVm = jint (*)(JavaVM**, void**, void*);
        auto create = reinterpret_cast<CreateVm>(::dlsym(jvm, "JNI_CreateJavaVM"));
        if (!create) {
            skipReason = std::string("\"") + JVM_LIBRARY + "\" has no JNI_CreateJavaVM";
            return;
        }
        // Needs to stay alive until the VM is created, since the options hold a pointer into this
        // string and not a copy.
        std::string classPath = "-Djava.class.path=" + classes;
        std::vector<JavaVMOption> options = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xmx128m"), nullptr},
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
            {const_cast<char*>("-XX:-UsePerfData"), nullptr},
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureVmOutput)},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(options.size());
        args.options = options.data();
        // An option the VM does not know makes the creation fail. Were it ignored, a VM without
        // -Xcheck:jni could start and the misuse checks in TearDown would pass without having
        // looked.
        args.ignoreUnrecognized = JNI_FALSE;
        void* envOut = nullptr;
        const jint rc = create(&vm, &envOut, &args);
        if (rc != JNI_OK || !vm || !envOut) {
            // Drops whatever a failed creation may have written, so that vm is null whenever there
            // is no usable VM.
            vm = nullptr;
            // Offset 0 takes everything printed so far, which at this point is what the VM said
            // while starting. It can be empty if the VM gave up before using the hook.
            const std::string said = vmOutputSince(0);
            skipReason = "JNI_CreateJavaVM(\"" + std::string(JVM_LIBRARY) + "\") failed with code " +
                         std::to_string(rc) +
                         (said.empty() ? "; the VM's reason is on standard error" : "; the VM said: " + said);
            return;
        }
        env = static_cast<JNIEnv*>(envOut);

        // The app's activity loads the library, as the app does at start.
        const std::string library = canonical(GAME_LIBRARY);
        const std::string loadError = loadGame(library);
        if (!loadError.empty()) {
            failure = "System.load(\"" + library + "\") failed: " + loadError;
            return;
        }
        // The same object the VM loaded: RTLD_NOLOAD finds it and loads nothing.
        game = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (!game) {
            failure = "libgame.so is not loaded after System.load";
            return;
        }
        // All three are found by their plain, unmangled names and are checked together before the
        // launch, because the fixture later dereferences lockManage and calls tick without testing
        // them.
        lockManage = static_cast<bool*>(::dlsym(game, "LockManage"));
        tick = reinterpret_cast<void (*)(float)>(::dlsym(game, "gameHostTick"));
        auto launch = reinterpret_cast<int (*)(int, int)>(::dlsym(game, "gameHostLaunch"));
        if (!lockManage || !tick || !launch) {
            failure = "libgame.so lacks LockManage, gameHostTick or gameHostLaunch";
            return;
        }
        // The launch reports success as 1. It happens once per process, so game state such as
        // LockManage carries over from test to test, and a test that depends on it sets it first.
        if (launch(kFrameWidth, kFrameHeight) != 1) failure = "the game's launch failed";
    }

    // Returns "" on success, otherwise the text of the Java exception or a fixed message. It uses
    // env directly and not callJava, because callJava goes through host(), whose object is still
    // being constructed here.
    std::string loadGame(const std::string& library) {
        // Local references made from here on are released together by PopLocalFrame, whichever
        // path is taken, so none is left over for -Xcheck:jni to report.
        env->PushLocalFrame(8);
        std::string error;
        jclass activity = env->FindClass(AdSponsor::kActivityClass);
        jmethodID load = activity ? env->GetStaticMethodID(activity, "loadGame", "(Ljava/lang/String;)V") : nullptr;
        if (load) {
            jstring path = env->NewStringUTF(library.c_str());
            env->CallStaticVoidMethod(activity, load, path);
        }
        // One call covers three cases: the class was not found, the method was not found, or
        // loadGame itself threw.
        error = takeException(env);
        if (error.empty() && !load) error = "no AppActivity.loadGame";
        env->PopLocalFrame(nullptr);
        return error;
    }
};

// The VM starts at the first call, which comes from the first test's SetUp, and not when the
// program starts. Later calls return the same object, even if starting failed, so the attempt is
// not repeated.
Host& host() {
    static Host h;
    return h;
}

// ---- calls into the Java side -------------------------------------------------------

// Calls a static void Java method of the test; returns the text of the
// exception it threw, or "".
std::string callJava(const char* cls, const char* method, const char* signature, ...) {
    // Callers must already know that the host started, as SetUp makes sure; env is used here
    // without a check. The arguments after signature must match it in number and type, as the
    // compiler cannot compare them.
    JNIEnv* env = host().env;
    env->PushLocalFrame(8);
    jclass c = env->FindClass(cls);
    jmethodID m = c ? env->GetStaticMethodID(c, method, signature) : nullptr;
    if (m) {
        va_list args;
        va_start(args, signature);
        env->CallStaticVoidMethodV(c, m, args);
        va_end(args);
    }
    // Taken before the frame is popped, and also when the lookup failed: a missing method then
    // yields the text of the VM's own error, and the message below is a fallback for when there is
    // none.
    std::string error = takeException(env);
    if (error.empty() && !m) error = std::string("no method ") + cls + "." + method + signature;
    env->PopLocalFrame(nullptr);
    return error;
}

// The calls the Java side saw since the last take, one a line.
std::string takeCalls() {
    // Taking also empties the Java log, so two takes in a row never return the same call twice. A
    // failure is recorded against the running test and gives "", which alone would look like "no
    // calls".
    JNIEnv* env = host().env;
    env->PushLocalFrame(8);
    std::string text;
    jclass c = env->FindClass(kCallLog);
    jmethodID m = c ? env->GetStaticMethodID(c, "take", "()Ljava/lang/String;") : nullptr;
    if (m) {
        auto s = static_cast<jstring>(env->CallStaticObjectMethod(c, m));
        // With an exception pending the result must not be read; takeException below collects and
        // clears it.
        if (s && !env->ExceptionCheck()) {
            const char* chars = env->GetStringUTFChars(s, nullptr);
            if (chars) {
                text = chars;
                env->ReleaseStringUTFChars(s, chars);
            }
        }
    }
    const std::string error = takeException(env);
    env->PopLocalFrame(nullptr);
    // EXPECT is used because ASSERT works only in functions returning void. Testing m after the
    // frame is popped is fine, as a method ID is not a local reference.
    EXPECT_TRUE(error.empty() && m) << "CallLog.take failed: " << error;
    return text;
}

// What the Java text method answers from now on (nothing = a null string).
void setAnswer(const char* method, std::optional<std::string> answer) {
    JNIEnv* env = host().env;
    env->PushLocalFrame(8);
    jstring name = env->NewStringUTF(method);
    // An empty optional becomes a Java null, while "" becomes a real empty string. The answer
    // tables below test the two as separate cases.
    jstring text = answer ? env->NewStringUTF(answer->c_str()) : nullptr;
    jclass c = env->FindClass(kCallLog);
    jmethodID m = c ? env->GetStaticMethodID(c, "setAnswer", "(Ljava/lang/String;Ljava/lang/String;)V") : nullptr;
    if (m) env->CallStaticVoidMethod(c, m, name, text);
    const std::string error = takeException(env);
    env->PopLocalFrame(nullptr);
    EXPECT_TRUE(error.empty() && m) << "CallLog.setAnswer failed: " << error;
}

// Makes the named Java method throw, or stops it from throwing. The tests that switch it on switch
// it off again themselves to check the call that follows.
void setThrows(const char* method, bool fails) {
    JNIEnv* env = host().env;
    env->PushLocalFrame(8);
    jstring name = env->NewStringUTF(method);
    jclass c = env->FindClass(kCallLog);
    jmethodID m = c ? env->GetStaticMethodID(c, "setThrows", "(Ljava/lang/String;Z)V") : nullptr;
    if (m) env->CallStaticVoidMethod(c, m, name, static_cast<jboolean>(fails ? JNI_TRUE : JNI_FALSE));
    const std::string error = takeException(env);
    env->PopLocalFrame(nullptr);
    EXPECT_TRUE(error.empty() && m) << "CallLog.setThrows failed: " << error;
}

// ---- the library's own operations -----------------------------------------------------

std::string demangle(const char* mangled) {
    int status = 0;
    // The returned buffer comes from malloc and is released with free, which also accepts the null
    // of a failed call. A failure gives "", which matches no expected name.
    char* text = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && text) ? text : "";
    std::free(text);
    return out;
}

// An exported C++ operation of the library, by mangled name; the name must
// demangle to `meant`, so a table entry cannot name another operation.
template <class F>
F operation(const char* mangled, const char* meant) {
    // The check covers the name and the parameter types but not the return type, which a mangled
    // name of this kind does not carry: "_ZN10Pelvranoth13hideBannerAdsEv" gives
    // "Pelvranoth::hideBannerAds()". F must therefore be written with care. Both checks let the
    // test go on, so callers test the result for null before using it.
    EXPECT_EQ(demangle(mangled), meant) << mangled;
    void* p = host().game ? ::dlsym(host().game, mangled) : nullptr;
    EXPECT_NE(p, nullptr) << "libgame.so does not export " << meant;
    return reinterpret_cast<F>(p);
}

// The library receives the bare address, so the listener has to be alive whenever a frame runs
// while it is registered. The tests register local objects and call removeListener before these go
// out of scope.
void setListener(PelvranothRewardListener* listener) {
    auto set = operation<void (*)(PelvranothRewardListener*)>(
        "_ZN10Pelvranoth27setPelvranothRewardListenerEP24PelvranothRewardListener",
        "Pelvranoth::setPelvranothRewardListener(PelvranothRewardListener*)");
    if (set) set(listener);
}

void removeListener() {
    auto remove = operation<void (*)()>("_ZN10Pelvranoth30removePelvranothRewardListenerEv",
                                        "Pelvranoth::removePelvranothRewardListener()");
    if (remove) remove();
}

// A listener living in this program; the library calls it through its vtable.
class CountingListener : public PelvranothRewardListener {
public:
    // Each callback raises its own counter. A test that expects silence checks that the sum is 0,
    // which is enough since the counters never go down.
    int loaded = 0, failed = 0, earned = 0;
    void onRewardAdLoaded() override { ++loaded; }
    void onRewardAdFailedToLoad() override { ++failed; }
    void onUserEarnedReward() override { ++earned; }
};

// ---- fixture ------------------------------------------------------------------------

class JvmGame : public ::testing::Test {
protected:
    void SetUp() override {
        Host& h = host();
        // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is; this
        // is why TearDown repeats the conditions.
        if (!h.skipReason.empty()) GTEST_SKIP() << "no Java VM: " << h.skipReason;
        ASSERT_TRUE(h.failure.empty()) << h.failure;
        // Set before the first Java call of the test, so that misuse in the preparation counts
        // too, while messages from earlier tests do not.
        outputMark = vmOutputSize();
        callJava(kCallLog, "reset", "()V");
        // Throws away what an earlier test or the start of the game may have left in the log.
        takeCalls();
    }
    void TearDown() override {
        // Reached after a skipped or failed SetUp as well, when env and the library's pointers may
        // be null.
        if (!host().skipReason.empty() || !host().failure.empty()) return;
        // Covers a test that stopped early at a failed ASSERT and never reached its own
        // removeListener. No frame runs in between, so the old pointer is not called.
        removeListener();
        callJava(kCallLog, "reset", "()V");
        const std::string said = vmOutputSince(outputMark);
        // The misuse check is a plain search of the captured text, so one "WARNING" from the VM
        // during the test is enough to fail it, even if the test's own expectations held.
        EXPECT_EQ(said.find("WARNING"), std::string::npos) << "the VM reported JNI misuse:\n" << said;
        EXPECT_EQ(said.find("FATAL"), std::string::npos) << "the VM reported JNI misuse:\n" << said;
    }
    // Runs exactly one frame. Work queued by a Java event happens inside this call, so a test can
    // look at the state just before and just after it.
    void tick() { host().tick(kFrame); }
    bool& lockManage() { return *host().lockManage; }

    std::size_t outputMark = 0;
};

// ---- Java -> native ---------------------------------------------------------------

TEST_F(JvmGame, TheFiveEntryPointsAreExportedWithTheirJavaNames) {
    for (const char* name : {"JNI_OnLoad", "Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnRewardADLoaded",
                             "Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnRewardAdFailedToLoad",
                             "Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnUserEarnedReward",
                             "Java_com_brenquovix_adlibrary_AdMobManager_rewardCompleted",
                             "Java_com_brenquovix_adlibrary_AdMobManager_rewardClosed"})
        EXPECT_NE(::dlsym(host().game, name), nullptr) << name;
}

TEST_F(JvmGame, LoadedFromJavaSetsLockManageAtTheNextFrame) {
    // The flag may still be true from an earlier test. Starting from false makes the change to
    // true after the tick the doing of this event.
    lockManage() = false;
    ASSERT_EQ(callJava(kRewardedClass, "loaded", "()V"), "");
    EXPECT_FALSE(lockManage()) << "the event's work must wait for the engine's frame";
    tick();
    EXPECT_TRUE(lockManage());
}

TEST_F(JvmGame, LoadedFromAnotherJavaThreadSetsLockManageAtTheNextFrame) {
    lockManage() = false;
    ASSERT_EQ(callJava(kRewardedClass, "loadedFromAnotherThread", "()V"), "");
    EXPECT_FALSE(lockManage());
    tick();
    EXPECT_TRUE(lockManage());
}

// The counts expected on the listener after one frame. In each case below one of them is 1 and the
// others 0, so an event that reaches the wrong callback is noticed.
struct EventCase {
    const char* javaMethod;
    int loaded, failed, earned;
};

class JvmGameRewardEvent : public JvmGame, public ::testing::WithParamInterface<EventCase> {};

TEST_P(JvmGameRewardEvent, ReachesTheListenerRegisteredWhenTheFrameRuns) {
    const EventCase& c = GetParam();
    CountingListener first, second;
    // The first listener is registered when the event arrives, the second when the frame runs. For
    // "failedToLoad" the first must end with 0, 0, 0 and the second with 0, 1, 0.
    setListener(&first);
    ASSERT_EQ(callJava(kRewardedClass, c.javaMethod, "()V"), "");
    setListener(&second);  // the listener is read when the work runs
    EXPECT_EQ(second.loaded + second.failed + second.earned, 0);
    tick();
    EXPECT_EQ(first.loaded + first.failed + first.earned, 0);
    EXPECT_EQ(second.loaded, c.loaded);
    EXPECT_EQ(second.failed, c.failed);
    EXPECT_EQ(second.earned, c.earned);
    removeListener();
}

INSTANTIATE_TEST_SUITE_P(Events, JvmGameRewardEvent,
                         ::testing::Values(EventCase{"loaded", 1, 0, 0}, EventCase{"failedToLoad", 0, 1, 0},
                                           EventCase{"earned", 0, 0, 1}),
                         [](const ::testing::TestParamInfo<EventCase>& info) {
                             // The name becomes part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores and wants no duplicates.
                             return std::string(info.param.javaMethod);
                         });

TEST_F(JvmGame, TheAdLibraryEventsResolveAndDoNothing) {
    lockManage() = false;
    CountingListener listener;
    setListener(&listener);
    EXPECT_EQ(callJava(kAdLibraryClass, "completed", "()V"), "");
    EXPECT_EQ(callJava(kAdLibraryClass, "closed", "()V"), "");
    // A frame is run so that anything these events might have queued would show in the checks
    // below.
    tick();
    EXPECT_FALSE(lockManage());
    EXPECT_EQ(listener.loaded + listener.failed + listener.earned, 0);
    EXPECT_EQ(takeCalls(), "");
    removeListener();
}

// ---- native -> Java -----------------------------------------------------------------

struct VoidCase {
    // One bridge call and its trace in Java. The label names the test, mangled and meant go to
    // operation(), and call casts the address to the right function type before using it.
    const char* label;
    const char* mangled;
    const char* meant;
    std::function<void(void*)> call;
    // The complete line expected in the Java log. The part before "(" also serves as the method
    // name for setThrows.
    const char* javaSaw;
};

class JvmGameBridgeCall : public JvmGame, public ::testing::WithParamInterface<VoidCase> {};

TEST_P(JvmGameBridgeCall, ReachesItsJavaMethod) {
    const VoidCase& c = GetParam();
    void* op = operation<void*>(c.mangled, c.meant);
    ASSERT_NE(op, nullptr);
    c.call(op);
    EXPECT_EQ(takeCalls(), c.javaSaw);
}

TEST_P(JvmGameBridgeCall, AJavaExceptionIsClearedAndTheNextCallGoesThrough) {
    const VoidCase& c = GetParam();
    void* op = operation<void*>(c.mangled, c.meant);
    ASSERT_NE(op, nullptr);
    const std::string javaSaw = c.javaSaw;
    // "showRectangleBanner(1)" gives "showRectangleBanner".
    const std::string method = javaSaw.substr(0, javaSaw.find('('));
    setThrows(method.c_str(), true);
    // The throwing call must still appear in the log, so the expected text holds the line twice.
    // The second call shows that the exception of the first did not stay pending.
    c.call(op);
    setThrows(method.c_str(), false);
    c.call(op);
    EXPECT_EQ(takeCalls(), javaSaw + "\n" + javaSaw);
}

// Fits operations that take no parameters and no object; those with arguments bring a lambda with
// their own cast.
void callVoid(void* op) { reinterpret_cast<void (*)()>(op)(); }

// Both icon cases end in the same Java method: hiding is expected as a zero-sized icon at y 1920,
// the value of kFrameHeight. For showing, the arguments 119, 929, 100, 100 must arrive as 97, 84,
// 140, 187 in the 1080 by 1920 frame, so these expectations go with the size given at launch.
INSTANTIATE_TEST_SUITE_P(
    Calls, JvmGameBridgeCall,
    ::testing::Values(
        VoidCase{"bannerTop", "_ZN10Pelvranoth16showBannerAdsTopEv", "Pelvranoth::showBannerAdsTop()", callVoid,
                 "bannerAdTop()"},
        VoidCase{"hideBanner", "_ZN10Pelvranoth13hideBannerAdsEv", "Pelvranoth::hideBannerAds()", callVoid,
                 "hideBanner()"},
        VoidCase{"rectangleShow1", "_ZN10Pelvranoth19showRectangleBannerENS_22rectangleBannerPostionE",
                 "Pelvranoth::showRectangleBanner(Pelvranoth::rectangleBannerPostion)",
                 [](void* op) {
                     reinterpret_cast<void (*)(Pelvranoth::rectangleBannerPostion)>(op)(
                         Pelvranoth::RECTANGLE_POSITION_1);
                 },
                 "showRectangleBanner(1)"},
        VoidCase{"rectangleShow2", "_ZN10Pelvranoth19showRectangleBannerENS_22rectangleBannerPostionE",
                 "Pelvranoth::showRectangleBanner(Pelvranoth::rectangleBannerPostion)",
                 [](void* op) {
                     reinterpret_cast<void (*)(Pelvranoth::rectangleBannerPostion)>(op)(
                         Pelvranoth::RECTANGLE_POSITION_2);
                 },
                 "showRectangleBanner(2)"},
        VoidCase{"rectangleHide", "_ZN10Pelvranoth19hideRectangleBannerEv", "Pelvranoth::hideRectangleBanner()",
                 callVoid, "rectangleBannerHide()"},
        VoidCase{"interstitial", "_ZN10Pelvranoth19showInterstitialAdsEv", "Pelvranoth::showInterstitialAds()",
                 callVoid, "interstitialAd()"},
        VoidCase{"rewardVideo", "_ZN10Pelvranoth13showRewardAdsEv", "Pelvranoth::showRewardAds()", callVoid,
                 "RewardVideoAD()"},
        VoidCase{"moreApps", "_ZN10Pelvranoth12showMoreAppsEv", "Pelvranoth::showMoreApps()", callVoid, "moreApps()"},
        VoidCase{"iconShow", "_ZN10Pelvranoth10showIconAdEffff", "Pelvranoth::showIconAd(float, float, float, float)",
                 [](void* op) { reinterpret_cast<void (*)(float, float, float, float)>(op)(119, 929, 100, 100); },
                 "showIconAd(97,84,140,187)"},
        VoidCase{"iconHide", "_ZN10Pelvranoth10hideIconAdEv", "Pelvranoth::hideIconAd()", callVoid,
                 "showIconAd(0,1920,0,0)"},
        VoidCase{"review", "_ZN9AdSponsor8RateGameEv", "AdSponsor::RateGame()", callVoid, "Review_Popup()"},
        VoidCase{"appOpen", "_ZN9AdSponsor13AppOpenMethodEv", "AdSponsor::AppOpenMethod()", callVoid,
                 "AppOpenMethod()"}),
    [](const ::testing::TestParamInfo<VoidCase>& info) { return std::string(info.param.label); });

// Yes/no queries: only the exact word counts.

struct YesCase {
    // An empty optional stands for a Java method that returns null.
    const char* label;
    std::optional<std::string> answer;
    bool yes;
};

class JvmGameQuery : public JvmGame, public ::testing::WithParamInterface<YesCase> {};

TEST_P(JvmGameQuery, OnlyTheExactYesCounts) {
    const YesCase& c = GetParam();
    auto icon = operation<bool (*)()>("_ZN10Pelvranoth14isIconADLoadedEv", "Pelvranoth::isIconADLoaded()");
    auto interstitial =
        operation<bool (*)()>("_ZN10Pelvranoth21isInterstitalADLoadedEv", "Pelvranoth::isInterstitalADLoaded()");
    ASSERT_TRUE(icon && interstitial);
    // Both queries get the same answer, so each case tests them side by side. The expected log
    // below follows the order in which they are then called.
    setAnswer("isIconLoaded", c.answer);
    setAnswer("isLoadinterstitialAd", c.answer);
    EXPECT_EQ(icon(), c.yes);
    EXPECT_EQ(interstitial(), c.yes);
    EXPECT_EQ(takeCalls(), "isIconLoaded()\nisLoadinterstitialAd()");
}

INSTANTIATE_TEST_SUITE_P(Answers, JvmGameQuery,
                         ::testing::Values(YesCase{"YES", "YES", true}, YesCase{"lowerCase", "yes", false},
                                           YesCase{"empty", "", false}, YesCase{"trailingBlank", "YES ", false},
                                           YesCase{"nullString", std::nullopt, false}),
                         [](const ::testing::TestParamInfo<YesCase>& info) { return std::string(info.param.label); });

TEST_F(JvmGame, AQueryThatThrowsAnswersNoAndTheNextOneIsRead) {
    auto icon = operation<bool (*)()>("_ZN10Pelvranoth14isIconADLoadedEv", "Pelvranoth::isIconADLoaded()");
    ASSERT_NE(icon, nullptr);
    // The answer is "YES" throughout, so the false that follows can only come from the exception,
    // and the true after it shows that the next answer is read again.
    setAnswer("isIconLoaded", "YES");
    setThrows("isIconLoaded", true);
    EXPECT_FALSE(icon());
    setThrows("isIconLoaded", false);
    EXPECT_TRUE(icon());
    EXPECT_EQ(takeCalls(), "isIconLoaded()\nisIconLoaded()");
}

// Banner height: read as a stream reads an int, within the frame height.

struct HeightCase {
    // The height is what the library must return for the text; 0 is expected whenever no usable
    // number comes out.
    const char* label;
    std::optional<std::string> answer;
    int height;
};

class JvmGameBannerHeight : public JvmGame, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(JvmGameBannerHeight, IsParsedFromTheJavaText) {
    auto height = operation<int (*)()>("_ZN10Pelvranoth15getBannerHeightEv", "Pelvranoth::getBannerHeight()");
    ASSERT_NE(height, nullptr);
    setAnswer("bannerHeight", GetParam().answer);
    EXPECT_EQ(height(), GetParam().height);
    EXPECT_EQ(takeCalls(), "bannerHeight()");
}

// Leading blanks are skipped and reading stops at the first other character, so "  120px" gives
// 120, while "abc" has no digits and gives 0. "1921" is one more than kFrameHeight and is expected
// as 0, not cut down to 1920.
INSTANTIATE_TEST_SUITE_P(
    Answers, JvmGameBannerHeight,
    ::testing::Values(HeightCase{"digits", "90", 90}, HeightCase{"blanksDigitsLetters", "  120px", 120},
                      HeightCase{"letters", "abc", 0}, HeightCase{"empty", "", 0},
                      HeightCase{"nullString", std::nullopt, 0}, HeightCase{"tallerThanTheFrame", "1921", 0}),
    [](const ::testing::TestParamInfo<HeightCase>& info) { return std::string(info.param.label); });

TEST_F(JvmGame, ABannerHeightThatThrowsIsZero) {
    auto height = operation<int (*)()>("_ZN10Pelvranoth15getBannerHeightEv", "Pelvranoth::getBannerHeight()");
    ASSERT_NE(height, nullptr);
    // A valid 90 stands ready while the method throws, so the 0 is due to the exception; once
    // throwing is switched off the same answer is read as 90.
    setAnswer("bannerHeight", "90");
    setThrows("bannerHeight", true);
    EXPECT_EQ(height(), 0);
    setThrows("bannerHeight", false);
    EXPECT_EQ(height(), 90);
}

// ---- the game's own scenes --------------------------------------------------------

TEST_F(JvmGame, TheStartSceneAsksJavaForAnInterstitialThenRequestsTheAppOpenAd) {
    // With an interstitial ready the start scene's bar fills fast and, when
    // full, asks for the app-open ad; 30 s of frames is far more than that.
    setAnswer("isLoadinterstitialAd", "YES");
    std::string calls;
    // At most 1800 frames, ending as soon as the app-open request is seen. If it never comes, the
    // loop still ends and the ASSERT below fails with the calls collected so far.
    for (int i = 0; i < 30 * 60 && calls.find("AppOpenMethod()") == std::string::npos; ++i) {
        tick();
        // The log is emptied after each frame and appended in order, so positions in the collected
        // text reflect the order of the calls.
        const std::string more = takeCalls();
        if (!more.empty()) calls += more + "\n";
    }
    // find gives the first occurrence, so the test compares the first question about the
    // interstitial with the first app-open request.
    const std::size_t asked = calls.find("isLoadinterstitialAd()");
    const std::size_t appOpen = calls.find("AppOpenMethod()");
    ASSERT_NE(asked, std::string::npos) << calls;
    ASSERT_NE(appOpen, std::string::npos) << calls;
    EXPECT_LT(asked, appOpen) << calls;
}

}  // namespace
