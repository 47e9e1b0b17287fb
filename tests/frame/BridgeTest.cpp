// The ad bridge and the activity calls: Java method names and signatures,
// the "YES" rule, banner heights, icon rectangles, missing methods, pending
// exceptions and the listener registration.
#include <gtest/gtest.h>

#include <functional>

#include "frame/AdSponsor.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "tests/frame/FrameTestSupport.h"

namespace {

using eng::host::JavaCallRecord;
using frametest::FrameTest;

// A 1080 x 1920 pixel frame under the exact-fit 768 x 1024 design resolution
// (the director owns the view).
class FrameBridge : public FrameTest {
protected:
    // The exact fit stretches each axis by itself: 1080 / 768 = 1.40625 across and 1920 / 1024 =
    // 1.875 down. The unequal factors show up any mix of the axes in the rectangle tests.
    void SetUp() override {
        FrameTest::SetUp();
        view = eng::GLView::create("bridge");
        view->setFrameSize(eng::Size(1080, 1920));
        view->setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::EXACT_FIT);
        eng::Director::getInstance()->setOpenGLView(view);
    }
    void TearDown() override {
        eng::Director::getInstance()->setOpenGLView(nullptr);  // the director frees it
        FrameTest::TearDown();
    }
    // The one call the scripted Java side saw, checked for leaks and misuse.
    JavaCallRecord onlyCall() {
        // A non-fatal check, so the leak and misuse checks still run when the count is wrong; the
        // return below then avoids reading the front of an empty list.
        EXPECT_EQ(java().calls().size(), 1u);
        // The streamed text is evaluated only when the check fails, that is when there is a first
        // fault to print.
        EXPECT_TRUE(java().faults().empty()) << java().faults().front();
        EXPECT_FALSE(java().exceptionPending());
        EXPECT_EQ(java().liveLocalRefs(), 0u);
        return java().calls().empty() ? JavaCallRecord{} : java().calls().front();
    }
    // Not owned here: the director frees it when TearDown sets its view to null, so it must not be
    // used or deleted after that.
    eng::GLView* view = nullptr;
};

// One row for a bridge call that returns nothing: how to make it and what the Java side must then
// see.
struct VoidCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // A std::function, so that a row can hold either the address of a static method or a lambda
    // that supplies arguments.
    std::function<void()> call;
    const char* cls;
    const char* method;
    const char* signature;
    std::vector<long long> args;
};

class FrameBridgeVoid : public FrameBridge, public ::testing::WithParamInterface<VoidCase> {};

TEST_P(FrameBridgeVoid, ReachesItsJavaMethod) {
    const VoidCase& c = GetParam();
    c.call();
    const JavaCallRecord r = onlyCall();
    EXPECT_EQ(r.cls, c.cls);
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.signature, c.signature);
    EXPECT_EQ(r.args, c.args);
}

TEST_P(FrameBridgeVoid, IsSkippedWithoutAJavaSide) {
    java().uninstall();
    GetParam().call();
    EXPECT_TRUE(java().calls().empty());
    // Without Java the call is still written to the event record, once and marked as skipped, so
    // it can be told from a call that was never made.
    EXPECT_EQ(rec.with("java ").size(), 1u);
    EXPECT_NE(rec.events.back().find(" skipped"), std::string::npos);
}

TEST_P(FrameBridgeVoid, IsSkippedWhenTheMethodIsMissing) {
    // A failed JNI method lookup leaves an exception pending. The call has to clear it as well as
    // give up, or the next JNI call would be made with it still set.
    java().setMissing(GetParam().method);
    GetParam().call();
    EXPECT_TRUE(java().calls().empty());
    EXPECT_FALSE(java().exceptionPending());
    EXPECT_TRUE(java().faults().empty());
}

TEST_P(FrameBridgeVoid, APendingExceptionIsClearedSoTheNextCallWorks) {
    java().setThrows(GetParam().method);
    GetParam().call();
    EXPECT_FALSE(java().exceptionPending());
    // Removes the scripted throw but not the recorded calls: the count of two below includes the
    // call that threw.
    java().clearScript();
    GetParam().call();
    EXPECT_EQ(java().calls().size(), 2u);
    EXPECT_TRUE(java().faults().empty());
    EXPECT_EQ(java().liveLocalRefs(), 0u);
}

const char* const kBridge = Pelvranoth::kBridgeClass;
const char* const kActivity = AdSponsor::kActivityClass;

// AdSponsor's two calls go to the activity class, the others to the bridge class. Hiding the icon
// has no Java method of its own: it calls showIconAd with an empty rectangle, where a zero box at
// the design origin gives left 0 and top 1024 * 1.875 = 1920, the bottom edge of the frame.
INSTANTIATE_TEST_SUITE_P(
    Calls, FrameBridgeVoid,
    ::testing::Values(
        VoidCase{"bannerTop", &Pelvranoth::showBannerAdsTop, kBridge, "bannerAdTop", "()V", {}},
        VoidCase{"hideBanner", &Pelvranoth::hideBannerAds, kBridge, "hideBanner", "()V", {}},
        VoidCase{"rectShow", [] { Pelvranoth::showRectangleBanner(Pelvranoth::RECTANGLE_POSITION_1); }, kBridge,
                 "showRectangleBanner", "(I)V", {1}},
        VoidCase{"rectHide", &Pelvranoth::hideRectangleBanner, kBridge, "rectangleBannerHide", "()V", {}},
        VoidCase{"interstitial", &Pelvranoth::showInterstitialAds, kBridge, "interstitialAd", "()V", {}},
        VoidCase{"reward", &Pelvranoth::showRewardAds, kBridge, "RewardVideoAD", "()V", {}},
        VoidCase{"moreApps", &Pelvranoth::showMoreApps, kBridge, "moreApps", "()V", {}},
        VoidCase{"iconShow", [] { Pelvranoth::showIconAd(119, 929, 100, 100); }, kBridge, "showIconAd", "(IIII)V",
                 {97, 84, 140, 187}},
        VoidCase{"iconHide", &Pelvranoth::hideIconAd, kBridge, "showIconAd", "(IIII)V", {0, 1920, 0, 0}},
        VoidCase{"review", &AdSponsor::RateGame, kActivity, "Review_Popup", "()V", {}},
        VoidCase{"appOpen", &AdSponsor::AppOpenMethod, kActivity, "AppOpenMethod", "()V", {}}),
    [](const ::testing::TestParamInfo<VoidCase>& info) { return std::string(info.param.name); });

// ---- yes/no queries -----------------------------------------------------------

struct YesCase {
    const char* answer;
    bool yes;
};

class FrameBridgeYes : public FrameBridge, public ::testing::WithParamInterface<YesCase> {};

// Both queries share one rule: the answer must equal YES to the letter, with no trimming and no
// change of case. Whatever else comes back counts as no.
TEST_P(FrameBridgeYes, OnlyTheExactWordCounts) {
    java().setAnswer("isIconLoaded", GetParam().answer);
    java().setAnswer("isLoadinterstitialAd", GetParam().answer);
    EXPECT_EQ(Pelvranoth::isIconADLoaded(), GetParam().yes);
    EXPECT_EQ(Pelvranoth::isInterstitalADLoaded(), GetParam().yes);
    // Fatal on a wrong count, because the next lines index into the list.
    ASSERT_EQ(java().calls().size(), 2u);
    EXPECT_EQ(java().calls()[0].method, "isIconLoaded");
    EXPECT_EQ(java().calls()[1].method, "isLoadinterstitialAd");
    for (const auto& c : java().calls()) {
        EXPECT_EQ(c.cls, Pelvranoth::kBridgeClass);
        EXPECT_EQ(c.signature, "()Ljava/lang/String;");
    }
    EXPECT_EQ(java().liveLocalRefs(), 0u);
    // Reading a Java string borrows its characters through JNI. They have to be given back
    // separately from the local reference, so the two are counted apart.
    EXPECT_EQ(java().liveStringChars(), 0u);
    EXPECT_TRUE(java().faults().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, FrameBridgeYes,
                         ::testing::Values(YesCase{"YES", true}, YesCase{"yes", false}, YesCase{"YES ", false},
                                           YesCase{" YES", false}, YesCase{"", false}, YesCase{"Yes", false},
                                           YesCase{"NO", false}));

TEST_F(FrameBridge, QueriesAreFalseWithoutJavaMissingMethodOrException) {
    // Each way of failing is tried in turn: an exception, a missing method, then no Java at all.
    // The YES scripted after uninstall shows that the answer isn't consulted once Java is gone.
    java().setThrows("isIconLoaded");
    EXPECT_FALSE(Pelvranoth::isIconADLoaded());
    EXPECT_FALSE(java().exceptionPending());
    java().setMissing("isLoadinterstitialAd");
    EXPECT_FALSE(Pelvranoth::isInterstitalADLoaded());
    java().uninstall();
    java().setAnswer("isIconLoaded", "YES");
    EXPECT_FALSE(Pelvranoth::isIconADLoaded());
    EXPECT_EQ(Pelvranoth::getBannerHeight(), 0);
}

// ---- banner height -------------------------------------------------------------

struct HeightCase {
    const char* answer;
    int height;
};

class FrameBridgeHeight : public FrameBridge, public ::testing::WithParamInterface<HeightCase> {};

// The height comes back as text. Leading white space and a plus sign are accepted and reading
// stops at the first character that isn't a digit, so "  120px" gives 120 and "12.7" gives 12.
TEST_P(FrameBridgeHeight, ReadLikeStreamExtractionWithinTheFrame) {
    java().setAnswer("bannerHeight", GetParam().answer);
    EXPECT_EQ(Pelvranoth::getBannerHeight(), GetParam().height) << '"' << GetParam().answer << '"';
    const JavaCallRecord r = onlyCall();
    EXPECT_EQ(r.signature, "()Ljava/lang/String;");
}

// Results outside 0 to the frame height become 0 and aren't clamped: 1920 is kept, 1921 and -90
// give 0. So does 2147483648, one more than a 32-bit int holds.
INSTANTIATE_TEST_SUITE_P(
    Answers, FrameBridgeHeight,
    ::testing::Values(HeightCase{"90", 90}, HeightCase{"  120px", 120}, HeightCase{"abc", 0}, HeightCase{"", 0},
                      HeightCase{"+45", 45}, HeightCase{"\t7\n", 7}, HeightCase{"0", 0}, HeightCase{"-90", 0},
                      HeightCase{"1920", 1920}, HeightCase{"1921", 0}, HeightCase{"2147483648", 0},
                      HeightCase{"99999999999999999999", 0}, HeightCase{"px90", 0}, HeightCase{"12.7", 12}));

TEST_F(FrameBridge, BannerHeightIsZeroWhenTheCallThrows) {
    java().setThrows("bannerHeight");
    EXPECT_EQ(Pelvranoth::getBannerHeight(), 0);
    EXPECT_FALSE(java().exceptionPending());
    EXPECT_EQ(java().liveLocalRefs(), 0u);
}

// ---- icon-ad rectangle -----------------------------------------------------------

TEST_F(FrameBridge, IconRectangleIsTheScreenRectangleOfTheDesignBox) {
    // The input is a box by centre and size with y upwards, the result left, top, width and height
    // in pixels with y downwards. Left is (119 - 50) * 1.40625 = 97.03, top is (1024 - 929 - 50) *
    // 1.875 = 84.4, and the size is 140.6 by 187.5; the fractions are cut off, not rounded.
    EXPECT_EQ(Pelvranoth::iconScreenRect(119, 929, 100, 100), (Pelvranoth::ScreenRect{97, 84, 140, 187}));
    EXPECT_EQ(Pelvranoth::iconScreenRect(0, 0, 0, 0), (Pelvranoth::ScreenRect{0, 1920, 0, 0}));
    EXPECT_EQ(Pelvranoth::iconScreenRect(384, 512, 768, 1024), (Pelvranoth::ScreenRect{0, 0, 1080, 1920}));
    // Truncation is toward zero also left of the screen.
    EXPECT_EQ(Pelvranoth::iconScreenRect(-10, 512, 1, 0).left, -14);
}

TEST(FrameBridgeNoView, IconRectangleUsesTheDefaultFrameWithoutAView) {
    eng::Director::getInstance()->reset();
    eng::Director::getInstance()->setOpenGLView(nullptr);
    // The default frame size is static and shared by all tests of the process, so it is put back
    // at the end.
    const eng::Size saved = eng::GLView::getDefaultFrameSize();
    eng::GLView::setDefaultFrameSize(eng::Size(1080, 1920));
    // The same numbers as with a view: the default frame stands in for the view's frame, and the
    // design size is still 768 x 1024.
    EXPECT_EQ(Pelvranoth::iconScreenRect(119, 929, 100, 100), (Pelvranoth::ScreenRect{97, 84, 140, 187}));
    eng::GLView::setDefaultFrameSize(saved);
}

// ---- listener registration ---------------------------------------------------------

struct Listener : PelvranothRewardListener {};

TEST(FrameBridgeListener, RegisteringReplacesAndOnlyTheOwnerClearsItself) {
    resetGameState();
    // The global holds a plain pointer to one of these locals, so it must be null again before the
    // test returns; the last removal sees to that.
    Listener a, b;
    Pelvranoth::setPelvranothRewardListener(&a);
    EXPECT_EQ(pelvranothRewardListener, &a);
    Pelvranoth::setPelvranothRewardListener(&b);
    EXPECT_EQ(pelvranothRewardListener, &b);
    Pelvranoth::removePelvranothRewardListener(&a);  // not a's registration
    EXPECT_EQ(pelvranothRewardListener, &b);
    // An explicit null matches no registration and so clears nothing, unlike the call without an
    // argument at the end, which clears the current listener.
    Pelvranoth::removePelvranothRewardListener(nullptr);
    EXPECT_EQ(pelvranothRewardListener, &b);
    Pelvranoth::removePelvranothRewardListener(&b);
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    Pelvranoth::setPelvranothRewardListener(&a);
    Pelvranoth::removePelvranothRewardListener();
    EXPECT_EQ(pelvranothRewardListener, nullptr);
}

}  // namespace
