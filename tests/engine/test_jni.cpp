// The JNI utility against the scripted Java side and against no Java side:
// lookups that fail are skipped cleanly (no pending exception, no leaked
// reference), calls that throw are cleared, strings round-trip.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/Jni.h"
#include "engine/Observer.h"
#include "host/driver/ScriptedJava.h"

namespace {

using eng::host::ScriptedJava;

// Runs the JNI helpers against a fake Java side that answers from a script and records what it is
// asked. Each test can compare two views: the calls, references and faults seen by the fake, and
// the events the engine reports to its observer. The usual path is to look a method up, call it
// through the returned environment, clear any exception, copy the text and delete the local
// references. The fake is one shared object, so the fixture resets it around each test, and it
// fails a test that leaves a recorded fault behind.
const char* const kBridge = "com/example/ads/Bridge";
// A second class, used to show that a script can be tied to one class.
const char* const kActivity = "com/example/game/MainActivity";

struct JavaEvents : eng::EngineObserver {
    struct Call {
        std::string cls, method;
        std::vector<long long> args;
        // The two flags are neighbours of the same type, so swapping them in the initializer below
        // would still compile.
        bool returnsText, skipped;
        std::string answer;
    };
    std::vector<Call> calls;
    void javaCall(const std::string& cls, const std::string& method, const std::vector<long long>& args,
                  bool returnsText, const std::string& answer, bool skipped) override {
        // The values follow the order of the struct, not of the parameters: skipped comes before
        // answer here.
        calls.push_back({cls, method, args, returnsText, skipped, answer});
    }
};

class JniTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        java().reset();
        java().install();
        eng::setObserver(&events_);
    }
    void TearDown() override {
        // The observer is a member of this fixture, so the engine must drop its pointer before the
        // fixture goes away.
        eng::setObserver(nullptr);
        // Whatever a test did, the fake must not have seen a misuse.
        EXPECT_EQ(java().faults(), std::vector<std::string>{});
        java().uninstall();
        java().reset();
        eng::Director::getInstance()->reset();
    }
    static ScriptedJava& java() { return ScriptedJava::instance(); }

    // A text call the way the bridge makes it: look up, call, copy, release.
    static std::string callText(const char* cls, const char* method, bool* found = nullptr) {
        // The lookup fills in the environment, class and method; they are usable only when it
        // returns true.
        eng::jni::MethodInfo mi;
        bool ok = eng::jni::getStaticMethodInfo(mi, cls, method, "()Ljava/lang/String;");
        // A failed lookup and an empty answer both return empty text, and only this flag tells
        // them apart.
        if (found) *found = ok;
        if (!ok) return "";
        auto s = static_cast<jstring>(mi.env->CallStaticObjectMethod(mi.classID, mi.methodID));
        // This has to precede the string copy, because JNI forbids most functions while an
        // exception is pending. After a throw the result is null and the copy gives empty text.
        eng::jni::checkAndClearException(mi.env);
        std::string text = eng::jni::jstringToString(mi.env, s);
        if (s) mi.env->DeleteLocalRef(s);
        // A successful lookup hands its class reference to the caller, who must delete it.
        mi.env->DeleteLocalRef(mi.classID);
        return text;
    }

    JavaEvents events_;
};

TEST_F(JniTest, WithoutAJavaSideEveryLookupIsSkipped) {
    // TearDown uninstalls once more, so uninstall has to accept a second call.
    java().uninstall();
    EXPECT_EQ(eng::jni::getJavaVM(), nullptr);
    EXPECT_EQ(eng::jni::getEnv(), nullptr);
    struct Case {
        const char* method;
        const char* signature;
        bool returnsText;
    };
    // Whether a call returns text is read from the end of the signature: V gives false, the string
    // type gives true.
    const Case cases[] = {{"bannerAdTop", "()V", false},
                          {"isIconLoaded", "()Ljava/lang/String;", true},
                          {"showIconAd", "(IIII)V", false}};
    for (const Case& c : cases) {
        eng::jni::MethodInfo mi;
        EXPECT_FALSE(eng::jni::getStaticMethodInfo(mi, kBridge, c.method, c.signature)) << c.method;
        EXPECT_EQ(mi.env, nullptr);
        EXPECT_EQ(mi.classID, nullptr);
        EXPECT_EQ(mi.methodID, nullptr);
    }
    // Stops the test here on a wrong count, since the loop below indexes both lists together.
    ASSERT_EQ(events_.calls.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(events_.calls[i].cls, kBridge);
        EXPECT_EQ(events_.calls[i].method, cases[i].method);
        EXPECT_TRUE(events_.calls[i].skipped);
        EXPECT_EQ(events_.calls[i].returnsText, cases[i].returnsText);
        EXPECT_EQ(events_.calls[i].answer, "");
    }
    EXPECT_TRUE(java().calls().empty());
}

// The two zero counts check both sides of the cleanup: callText deletes the string and class
// references, and jstringToString gives back the characters it borrowed.
TEST_F(JniTest, ScriptedAnswerReachesTheCallerAndEverythingIsReleased) {
    java().setAnswer("isIconLoaded", "YES");
    bool found = false;
    EXPECT_EQ(callText(kBridge, "isIconLoaded", &found), "YES");
    EXPECT_TRUE(found);
    EXPECT_EQ(java().liveLocalRefs(), 0u);
    EXPECT_EQ(java().liveStringChars(), 0u);
    ASSERT_EQ(java().calls().size(), 1u);
    const eng::host::JavaCallRecord& rec = java().calls()[0];
    EXPECT_EQ(rec.cls, kBridge);
    EXPECT_EQ(rec.method, "isIconLoaded");
    EXPECT_EQ(rec.signature, "()Ljava/lang/String;");
    EXPECT_TRUE(rec.returnsText);
    EXPECT_EQ(rec.answer, "YES");
    EXPECT_FALSE(rec.threw);
    ASSERT_EQ(events_.calls.size(), 1u);
    EXPECT_FALSE(events_.calls[0].skipped);
    EXPECT_EQ(events_.calls[0].answer, "YES");
}

// Outside strict mode a method without a script still exists, so the lookup succeeds and only the
// text is empty.
TEST_F(JniTest, UnscriptedTextMethodsAnswerEmptyText) {
    bool found = false;
    EXPECT_EQ(callText(kBridge, "bannerHeight", &found), "");
    EXPECT_TRUE(found);
}

// The call is variadic, so the receiver learns the number and type of the arguments from the
// signature alone. The values include a negative number and the largest jint, and the second call
// takes one argument instead of four.
TEST_F(JniTest, IntArgumentsAreReadByTheSignature) {
    eng::jni::MethodInfo mi;
    ASSERT_TRUE(eng::jni::getStaticMethodInfo(mi, kBridge, "showIconAd", "(IIII)V"));
    mi.env->CallStaticVoidMethod(mi.classID, mi.methodID, jint(0), jint(1024), jint(-5), jint(2147483647));
    // The class reference must go before the next lookup overwrites it in the same struct.
    mi.env->DeleteLocalRef(mi.classID);
    ASSERT_TRUE(eng::jni::getStaticMethodInfo(mi, kBridge, "showRectangleBanner", "(I)V"));
    mi.env->CallStaticVoidMethod(mi.classID, mi.methodID, jint(1));
    mi.env->DeleteLocalRef(mi.classID);
    ASSERT_EQ(java().calls().size(), 2u);
    EXPECT_EQ(java().calls()[0].args, (std::vector<long long>{0, 1024, -5, 2147483647}));
    EXPECT_EQ(java().calls()[1].args, (std::vector<long long>{1}));
    ASSERT_EQ(events_.calls.size(), 2u);
    EXPECT_EQ(events_.calls[0].args, (std::vector<long long>{0, 1024, -5, 2147483647}));
    EXPECT_FALSE(events_.calls[0].returnsText);
    EXPECT_EQ(java().liveLocalRefs(), 0u);
}

// With both flags false, the method itself is scripted as missing. The class flag is tested first
// and wins over the strict one.
struct MissingCase {
    const char* name;
    bool classMissing;     // else the method is
    bool strict;           // only scripted methods exist
};

class JniMissing : public JniTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(JniMissing, LookupIsSkippedWithoutPendingExceptionOrLeak) {
    const MissingCase& c = GetParam();
    if (c.classMissing) java().setClassMissing(kBridge);
    else if (c.strict) java().setAnyMethodExists(false);
    else java().setMissing("isLoadinterstitialAd");
    eng::jni::MethodInfo mi;
    // In JNI a failed class or method lookup leaves an exception pending, so the helper has to
    // clear it before it returns false.
    EXPECT_FALSE(eng::jni::getStaticMethodInfo(mi, kBridge, "isLoadinterstitialAd", "()Ljava/lang/String;"));
    EXPECT_EQ(mi.classID, nullptr);
    EXPECT_FALSE(java().exceptionPending());
    EXPECT_EQ(java().liveLocalRefs(), 0u);  // the class reference was released
    EXPECT_TRUE(java().calls().empty());
    ASSERT_EQ(events_.calls.size(), 1u);
    EXPECT_TRUE(events_.calls[0].skipped);
    EXPECT_TRUE(events_.calls[0].returnsText);
    EXPECT_EQ(events_.calls[0].method, "isLoadinterstitialAd");
    // The next lookup works normally.
    java().clearScript();
    EXPECT_TRUE(eng::jni::getStaticMethodInfo(mi, kBridge, "isLoadinterstitialAd", "()Ljava/lang/String;"));
    mi.env->DeleteLocalRef(mi.classID);
}

// The case name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Jni, JniMissing,
                         ::testing::Values(MissingCase{"method", false, false}, MissingCase{"class", true, false},
                                           MissingCase{"unscripted_in_strict_mode", false, true}),
                         [](const ::testing::TestParamInfo<MissingCase>& i) { return std::string(i.param.name); });

// Marking a method present or giving it an answer makes it exist in strict mode.
TEST_F(JniTest, StrictModeKnowsOnlyScriptedMethods) {
    java().setAnyMethodExists(false);
    java().setPresent("bannerAdTop");
    java().setAnswer(kBridge, "bannerHeight", "90");
    eng::jni::MethodInfo mi;
    EXPECT_TRUE(eng::jni::getStaticMethodInfo(mi, kBridge, "bannerAdTop", "()V"));
    mi.env->DeleteLocalRef(mi.classID);
    EXPECT_EQ(callText(kBridge, "bannerHeight"), "90");
    // Starts as true so that the false below must come from the lookup.
    bool found = true;
    EXPECT_EQ(callText(kActivity, "bannerHeight", &found), "");  // scripted for the bridge class only
    EXPECT_FALSE(found);
}

// The answer without a class serves both classes until the activity gets its own, so the bridge
// still says NO.
TEST_F(JniTest, ClassQualifiedScriptWinsOverTheMethodName) {
    java().setAnswer("isIconLoaded", "NO");
    java().setAnswer(kActivity, "isIconLoaded", "YES");
    EXPECT_EQ(callText(kBridge, "isIconLoaded"), "NO");
    EXPECT_EQ(callText(kActivity, "isIconLoaded"), "YES");
}

TEST_F(JniTest, ThrowingMethodLeavesNoPendingExceptionAfterTheCheck) {
    java().setThrows("isIconLoaded");
    eng::jni::MethodInfo mi;
    ASSERT_TRUE(eng::jni::getStaticMethodInfo(mi, kBridge, "isIconLoaded", "()Ljava/lang/String;"));
    // A throwing call returns null, and the exception stays pending until the check. The check
    // reports true once and then false, because the first one cleared it.
    jobject r = mi.env->CallStaticObjectMethod(mi.classID, mi.methodID);
    EXPECT_EQ(r, nullptr);
    EXPECT_TRUE(java().exceptionPending());
    EXPECT_TRUE(eng::jni::checkAndClearException(mi.env));
    EXPECT_FALSE(java().exceptionPending());
    EXPECT_FALSE(eng::jni::checkAndClearException(mi.env));
    EXPECT_EQ(eng::jni::jstringToString(mi.env, static_cast<jstring>(r)), "");
    mi.env->DeleteLocalRef(mi.classID);
    ASSERT_EQ(java().calls().size(), 1u);
    EXPECT_TRUE(java().calls()[0].threw);
    // The environment is usable again.
    EXPECT_EQ(callText(kBridge, "bannerHeight"), "");
}

TEST_F(JniTest, LookupClearsAnExceptionLeftByAnEarlierCall) {
    java().setThrows("interstitialAd");
    eng::jni::MethodInfo mi;
    ASSERT_TRUE(eng::jni::getStaticMethodInfo(mi, kBridge, "interstitialAd", "()V"));
    mi.env->CallStaticVoidMethod(mi.classID, mi.methodID);  // leaves it pending, nobody checks
    // JNI allows deleting a local reference while an exception is pending, so this is no misuse.
    mi.env->DeleteLocalRef(mi.classID);
    java().setAnswer("isIconLoaded", "YES");
    // The lookup inside callText is the first step to meet the old exception. If it were not
    // cleared there, the lookup would itself be an illegal call.
    EXPECT_EQ(callText(kBridge, "isIconLoaded"), "YES");
}

struct StringCase {
    const char* name;
    std::string text;
};

class JniStrings : public JniTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(JniStrings, RoundTrip) {
    JNIEnv* env = eng::jni::getEnv();
    ASSERT_NE(env, nullptr);
    // The text passes through c_str, so a case with a zero byte inside would be cut at that byte.
    jstring s = env->NewStringUTF(GetParam().text.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(eng::jni::jstringToString(env, s), GetParam().text);
    EXPECT_EQ(java().liveStringChars(), 0u);  // the characters were released
    env->DeleteLocalRef(s);
    EXPECT_EQ(java().liveLocalRefs(), 0u);
}

// The blanks must survive untrimmed, the utf8 case mixes a two-byte and a four-byte character, and
// the long one exceeds any small fixed buffer.
INSTANTIATE_TEST_SUITE_P(Jni, JniStrings,
                         ::testing::Values(StringCase{"empty", ""}, StringCase{"word", "YES"},
                                           StringCase{"blanks", "  120abc "}, StringCase{"utf8", "cr\xc3\xa8me \xf0\x9f\x8d\xa8"},
                                           StringCase{"long", std::string(100000, 'x')}),
                         [](const ::testing::TestParamInfo<StringCase>& i) { return std::string(i.param.name); });

TEST_F(JniTest, NullStringGivesEmptyText) {
    EXPECT_EQ(eng::jni::jstringToString(eng::jni::getEnv(), nullptr), "");
    // With no environment either, the helper must return before it uses one.
    EXPECT_EQ(eng::jni::jstringToString(nullptr, nullptr), "");
}

TEST_F(JniTest, AnotherThreadIsAttachedOnFirstUse) {
    JNIEnv* mine = eng::jni::getEnv();
    JNIEnv* theirs = nullptr;
    std::thread t([&] {
        theirs = eng::jni::getEnv();
        // Now attached: a second request does not attach again.
        eng::jni::getEnv();
    });
    t.join();
    // The fake hands the same environment to both threads, whereas a real virtual machine has one
    // for each thread. Reading the pointer is fine here because join has finished the writer.
    EXPECT_EQ(theirs, mine);
    // The count covers both threads: the test's own thread needed no attach, and the other needed
    // one for its two requests.
    EXPECT_EQ(java().attachCalls(), 1);
}

TEST_F(JniTest, UnimplementedJniFunctionIsRecordedNotFollowed) {
    JNIEnv* env = eng::jni::getEnv();
    ASSERT_NE(env, nullptr);
    // The capture keeps the fake's message out of the test output and lets the test look for it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(env->GetSuperclass(nullptr), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unimplemented"), std::string::npos);
    ASSERT_EQ(java().faults().size(), 1u);
    // The fault was provoked on purpose and must be cleared, or the check in TearDown would fail
    // the test.
    java().clearFaults();
}

TEST_F(JniTest, MisusesOfTheEnvironmentAreRecorded) {
    JNIEnv* env = eng::jni::getEnv();
    testing::internal::CaptureStderr();
    jstring s = env->NewStringUTF("x");
    env->DeleteLocalRef(s);
    env->DeleteLocalRef(s);  // twice
    EXPECT_FALSE(java().faults().empty());
    // Cleared between the two parts so that the second check can pass only on a fault of its own.
    java().clearFaults();

    java().setThrows("bannerAdTop");
    eng::jni::MethodInfo mi;
    ASSERT_TRUE(eng::jni::getStaticMethodInfo(mi, kBridge, "bannerAdTop", "()V"));
    mi.env->CallStaticVoidMethod(mi.classID, mi.methodID);
    mi.env->NewStringUTF("while pending");  // illegal with an exception pending
    EXPECT_FALSE(java().faults().empty());
    eng::jni::checkAndClearException(mi.env);
    mi.env->DeleteLocalRef(mi.classID);
    // Ends the capture; the text is dropped because the recorded faults are what counts here.
    testing::internal::GetCapturedStderr();
    java().clearFaults();
}

}  // namespace
