// The step-scene frame as a player meets it in the first step of levels 1
// and 2: the set-up ad calls, the top bar and its banner shift, the back key
// and the level button with the exit popup, the lock badges, the video offer
// and the reward, the backdrops, and the end of the step.
#include <gtest/gtest.h>

#include "engine/Events.h"
#include "frame/Pelvranoth.h"
#include "tests/levels/test_r1v1_support.h"

namespace {

using steptest::NodeInfo;
using steptest::R1V1Test;

// Plays the first step of levels 1 and 2 through the driver's taps, drags, back key and scripted
// Java events, then checks what is on screen, what the recorder logged and the game's global
// state. Values that set-up reads, such as the banner answer, the video state, the unlock flags
// and the backdrop part, have to be in place before enter(), because the scene picks its look from
// them there. A mark() taken before an action limits later checks to what followed it. Timed
// checks usually look two frames before and two frames after a moment.
class StepFrame : public R1V1Test {
protected:
    NodeInfo levelButton() const { return one("UI_Level.png"); }
    NodeInfo exitPopupNo() const { return one("blur_no.png"); }
    std::vector<NodeInfo> badges() const { return all("videoadbtn.png"); }
    // `flavour` counts from 1 while the list counts from 0, so flavour 3 reads b[2]. A number
    // outside the list reads as not shown; a test that expects hidden badges tells them from
    // missing ones only if it also checks the list's size.
    bool badgeShown(int flavour) const {
        const auto b = badges();
        return flavour >= 1 && static_cast<std::size_t>(flavour) <= b.size() && b[flavour - 1].visible;
    }
    NodeInfo offerBackdrop() const { return one("BlackBg.png"); }
    NodeInfo offerCard() const { return one("WVidAdPopup.png"); }
    eng::Vec2 yes() const { return one("WVidAdPopBtnY.png").worldCenter; }
    eng::Vec2 no() const { return one("WVidAdPopBtnN.png").worldCenter; }
    // Converts to the listener base on purpose: that base may sit at another address than the
    // scene object itself, and the global registration holds the base pointer.
    PelvranothRewardListener* scenesListener() const { return static_cast<PelvranothRewardListener*>(step()); }

    // The Java side reports a loaded video (LockManage), then the scene is
    // entered and its list opened.
    void enterWithVideoLoaded(int route = 1) {
        // The event has to come before enter(): a video that loads once the scene is up leaves the
        // badges hidden, and no flavour would be locked.
        driver.javaEvent("loaded");
        driver.tick();
        enter(route);
        openFlavourList();
    }
    // Drags the flavour list so that flavours 4 to 6 come into view.
    void scrollFlavoursLeft() {
        const eng::Vec2 from = flavourButton(3);
        // A drag of 600 to the left in half a second; the further half second lets the list come
        // to rest before a button's place is read.
        driver.drag(from, eng::Vec2(from.x - 600, from.y), 0.5);
        driver.advance(0.5);
    }
    // Opens the offer for `flavour` and waits until the card takes answers.
    void openOffer(int flavour) {
        driver.tap(flavourButton(flavour));
        // The card is at full size and accepting 0.7 s after the tap; the two extra frames keep
        // the check clear of the exact moment.
        driver.advance(0.7 + 2 * kFrame);
    }
};

// ---- set-up ----------------------------------------------------------------------------

TEST_F(StepFrame, SetUpMakesTheAdCallsInOrderAndClearsTheListener) {
    struct Other : PelvranothRewardListener {} other;
    // Registers a listener first, so that the null pointer found below proves set-up cleared it
    // and not that it was null all along.
    Pelvranoth::setPelvranothRewardListener(&other);
    enter(1);
    const auto calls = driver.recorder().ofKind(steptest::EventKind::Java);
    std::vector<std::string> methods;
    for (const auto& c : calls) methods.push_back(c.name);
    // hideIconAd (the icon-ad method with the empty rectangle), banner top,
    // rectangle banner hidden; then the top bar asks for the banner height.
    const std::vector<std::string> expected{"showIconAd", "bannerAdTop", "rectangleBannerHide", "bannerHeight"};
    EXPECT_EQ(methods, expected);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].args, (std::vector<long long>{0, 1024, 0, 0}));
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    EXPECT_EQ(WHICHLEVEL_NO, 1);
    EXPECT_FLOAT_EQ(step()->getScaleY(), 0.85f);
}

// One answer of the Java side to the banner height question, given as text, with the resulting
// shift and the number of times the question is asked.
struct BannerCase {
    const char* name;
    const char* answer;
    float shift;
    // One read when the answer comes to zero, four when there is a height to use.
    std::size_t heightReads;
};

class StepFrameBanner : public StepFrame, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(StepFrameBanner, ShiftsTheTopBarByHalfTheBannerHeight) {
    // The top bar asks for the height during set-up, so the answer must be scripted before the
    // scene is entered.
    java().setAnswer("bannerHeight", GetParam().answer);
    enter(1);
    const float shift = GetParam().shift;
    // With the answer "101" the shift is 50, so the level button sits at y 920 and the next button
    // at y 700.
    EXPECT_TRUE(near(levelButton().position, eng::Vec2(70, 970 - shift))) << levelButton().position.y;
    const NodeInfo next = one("UI_Next.png");
    EXPECT_TRUE(near(next.position, eng::Vec2(1100, 750 - shift))) << next.position.y;
    EXPECT_EQ(next.z, 5);
    EXPECT_EQ(levelButton().z, 0);
    // The more-games button squashes off screen for good.
    EXPECT_TRUE(near(one("UI_MoreGames.png").position, step::kFarAway));
    EXPECT_EQ(driver.recorder().javaCalls("bannerHeight").size(), GetParam().heightReads);
}

// The half is a whole number: 101 gives 50, not 50.5, and 90 gives 45. An empty answer and one
// made of letters both act like a height of 0.
INSTANTIATE_TEST_SUITE_P(Heights, StepFrameBanner,
                         ::testing::Values(BannerCase{"NoAnswer", "", 0, 1}, BannerCase{"Zero", "0", 0, 1},
                                           BannerCase{"Odd", "101", 50, 4}, BannerCase{"Even", "90", 45, 4},
                                           BannerCase{"Letters", "abc", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- back key and level button --------------------------------------------------------------

TEST_F(StepFrame, BackKeyWritesTheLevelSelectAndPushesTheExitPopup) {
    enter(1);
    // The menu key's release must not count as the back key: no popup and no change of route.
    eng::EventDispatcher::instance().dispatchKeyReleased(eng::KeyCode::KEY_MENU);
    driver.tick();
    EXPECT_TRUE(pushes().empty());
    EXPECT_EQ(LEVEL_NO, 1);

    driver.back();
    // The route is written as soon as the key is handled, while the push of the popup is looked
    // for only after the next tick.
    EXPECT_EQ(LEVEL_NO, 17);
    driver.tick();
    EXPECT_EQ(pushes(), std::vector<std::string>{"Ad_Popup"});
    EXPECT_EQ(driver.sceneName(), "Ad_Popup");

    // No: the step comes back where it was; the route stays 17.
    driver.advance(0.5);
    driver.tap(exitPopupNo().worldCenter);
    driver.tick();
    EXPECT_EQ(driver.sceneName(), "R1V1");
    EXPECT_EQ(LEVEL_NO, 17);
}

TEST_F(StepFrame, LevelButtonPushesTheExitPopupAfterItsPulse) {
    enter(1);
    const std::size_t from = mark();
    // Taken before the tap, so that the 0.2 s of the pulse are measured from the touch and not
    // from the checks in between.
    const double t0 = driver.time();
    driver.tap(levelButton().worldCenter);
    ASSERT_EQ(plays("Other button.mp3", from).size(), 1u);
    EXPECT_EQ(plays("Other button.mp3", from)[0].volume, 1.0f);
    EXPECT_EQ(levelButton().opacity, step::kOpacityPressed);

    // A second tap while pressed does nothing.
    driver.advance(0.1);
    // Halfway through the 0.2 s pulse the button is at 0.9 of its size.
    EXPECT_NEAR(levelButton().scaleX, 0.9f, 1e-4);
    driver.tap(levelButton().worldCenter);
    EXPECT_EQ(plays("Other button.mp3", from).size(), 1u);

    // The push falls between 0.167 s and 0.233 s after the tap, that is 0.2 s give or take two
    // frames.
    until(t0, 0.2 - 2 * kFrame);
    EXPECT_TRUE(pushes(from).empty());
    until(t0, 0.2 + 2 * kFrame);
    EXPECT_EQ(pushes(from), std::vector<std::string>{"Ad_Popup"});
    // Unlike the back key, the level button leaves the route alone.
    EXPECT_EQ(LEVEL_NO, 1);

    driver.advance(0.5);
    driver.tap(exitPopupNo().worldCenter);
    driver.advance(0.1 + 2 * kFrame);
    EXPECT_EQ(driver.sceneName(), "R1V1");
    EXPECT_EQ(levelButton().opacity, step::kOpacityReady);
    EXPECT_EQ(pushes(from).size(), 1u);
}

// The tap would push at 0.2 s, but the back key covers the scene at 0.05 s. Once the popup is
// closed, the rest of the pulse must end without a push of its own.
TEST_F(StepFrame, LevelButtonGivesNoSecondPopupAfterABackKey) {
    enter(1);
    const std::size_t from = mark();
    driver.tap(levelButton().worldCenter);
    driver.advance(0.05);
    driver.back();  // the popup covers the scene before the button's push is due
    driver.advance(0.5);
    ASSERT_EQ(pushes(from).size(), 1u);
    driver.tap(exitPopupNo().worldCenter);
    // Far longer than the 0.15 s the pulse had left, so a late second push would be recorded by
    // now.
    driver.advance(1.0);
    EXPECT_EQ(driver.sceneName(), "R1V1");
    EXPECT_EQ(pushes(from).size(), 1u);
    EXPECT_EQ(levelButton().opacity, step::kOpacityReady);
}

TEST_F(StepFrame, TwoBackKeysInOneFramePushOnePopup) {
    enter(1);
    const std::size_t from = mark();
    // Both keys arrive before a tick has run, so the first popup is not yet on screen to take the
    // second key.
    driver.back();
    driver.back();
    driver.tick();
    EXPECT_EQ(pushes(from).size(), 1u);
}

// ---- lock badges ---------------------------------------------------------------------------------

struct BadgeCase {
    const char* name;
    bool videoLoaded;
    // Flavours whose run flag is set before the scene is entered.
    std::vector<int> runUnlocked;
    std::vector<std::pair<int, int>> stored;  // flavour, value
    // Flavours whose badge must show; for the rest of the eight it must be hidden.
    std::vector<int> locked;
};

// Runs one scene entry for each mix of video state, run flags and stored keys.
class StepFrameBadges : public StepFrame, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(StepFrameBadges, FollowTheRunFlagsTheStoredKeysAndTheVideoState) {
    const BadgeCase& c = GetParam();
    if (c.videoLoaded) {
        driver.javaEvent("loaded");
        driver.tick();
    }
    // Flags and stored keys are written ahead of enter(), since the badges are checked right after
    // it with no further event.
    for (int f : c.runUnlocked) flav_Btn_Check[f] = true;
    for (auto [f, v] : c.stored) eng::UserDefault::getInstance()->setIntegerForKey(step::name("R1V1_flavor_key_%d", f), v);
    enter(1);
    ASSERT_EQ(badges().size(), 8u);
    for (int f = 1; f <= 8; ++f) {
        const bool locked = std::find(c.locked.begin(), c.locked.end(), f) != c.locked.end();
        EXPECT_EQ(badgeShown(f), locked) << "flavour " << f;
        EXPECT_NEAR(badges()[f - 1].scaleX, 0.6f, 1e-5);
    }
}

// With a video loaded, flavours 1 and 2 are free and 3 to 8 are locked unless the run flag is set
// or the stored value is exactly 1. So {4, 1} takes 4 off the locked list, {1, 1} changes nothing,
// and {4, 2} leaves 4 locked. Without a video no badge shows, whatever is stored.
INSTANTIATE_TEST_SUITE_P(
    Rule, StepFrameBadges,
    ::testing::Values(BadgeCase{"NoVideoYet", false, {}, {}, {}},
                      BadgeCase{"VideoLoaded", true, {}, {}, {3, 4, 5, 6, 7, 8}},
                      BadgeCase{"UnlockedThisRun", true, {5}, {}, {3, 4, 6, 7, 8}},
                      BadgeCase{"StoredOne", true, {}, {{4, 1}, {1, 1}}, {3, 5, 6, 7, 8}},
                      BadgeCase{"StoredTwoStaysLocked", true, {}, {{4, 2}}, {3, 4, 5, 6, 7, 8}},
                      BadgeCase{"NoVideoHidesEvenStoredOnes", false, {}, {{4, 2}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StepFrame, AVideoLoadedDuringTheSceneLeavesItsItemsFree) {
    enter(1);
    driver.javaEvent("loaded");
    driver.tick();
    // The global flag does change; it is the scene already on screen that keeps its free items.
    EXPECT_TRUE(LockManage);
    openFlavourList();
    for (int f = 1; f <= 8; ++f) EXPECT_FALSE(badgeShown(f));
    driver.tap(flavourButton(3));
    EXPECT_EQ(offerBackdrop().tag, step::VideoOffer::kClosed);
    EXPECT_FALSE(all("ToolFin_5.plist").empty());  // chosen: the burst of a free flavour
}

// ---- the video offer -----------------------------------------------------------------------------

TEST_F(StepFrame, LockedFlavourOpensTheOfferAndYesUnlocksItForTheRun) {
    enterWithVideoLoaded();
    const std::size_t from = mark();
    const double t0 = driver.time();
    driver.tap(flavourButton(3));
    // The tap writes the flavour number even though the flavour is locked and not chosen.
    EXPECT_EQ(flavor_no, 3);
    EXPECT_EQ(offerBackdrop().tag, step::VideoOffer::kOpen);
    EXPECT_TRUE(all("ToolFin_5.plist").empty());

    until(t0, 0.2 - 2 * kFrame);
    EXPECT_FLOAT_EQ(offerCard().scaleX, 0.0f);  // the card waits 0.2 s
    EXPECT_LT(offerBackdrop().opacity, 255);
    until(t0, 0.3 + 2 * kFrame);
    EXPECT_EQ(offerBackdrop().opacity, 255);
    // While it opens a tap on Yes does nothing; the list takes no taps.
    driver.tap(yes());
    // Flavour 2 is free, so a tap that got through would change flavor_no from 3 to 2.
    driver.tap(flavourButton(2));
    EXPECT_TRUE(javaFrom(from).empty());
    EXPECT_EQ(flavor_no, 3);

    until(t0, 0.7 + 2 * kFrame);
    EXPECT_FLOAT_EQ(offerCard().scaleX, 1.0f);
    EXPECT_EQ(offerCard().tag, step::VideoOffer::kAccepting);
    // A second mark and start time: the closing is timed from Yes, not from the tap that opened
    // the offer.
    const std::size_t atYes = mark();
    const double tYes = driver.time();
    driver.tap(yes());
    EXPECT_EQ(javaFrom(atYes), std::vector<std::string>{"RewardVideoAD"});
    // Yes is the moment the scene registers itself for the reward; after No the pointer is still
    // null.
    EXPECT_EQ(pelvranothRewardListener, scenesListener());
    EXPECT_EQ(plays("Other button.mp3", atYes).size(), 1u);
    driver.tap(yes());  // a second Yes is ignored
    EXPECT_EQ(javaFrom(atYes).size(), 1u);

    // The unlock comes with the end of the closing, 0.7 s after Yes. No "earned" event is sent in
    // this test, so the run flag does not depend on the reward.
    until(tYes, 0.7 - 2 * kFrame);
    EXPECT_TRUE(badgeShown(3));
    EXPECT_FALSE(flav_Btn_Check[3]);
    until(tYes, 0.7 + 2 * kFrame);
    EXPECT_FALSE(badgeShown(3));
    EXPECT_TRUE(flav_Btn_Check[3]);
    EXPECT_EQ(offerBackdrop().tag, step::VideoOffer::kClosed);
    EXPECT_FLOAT_EQ(offerCard().scaleX, 0.0f);
    EXPECT_TRUE(listEnabled());

    // Now free: a tap chooses it.
    driver.tap(flavourButton(3));
    EXPECT_FALSE(all("ToolFin_5.plist").empty());
}

TEST_F(StepFrame, NoClosesTheOfferAndLeavesTheFlavourLocked) {
    enterWithVideoLoaded();
    openOffer(3);
    const std::size_t from = mark();
    const double t0 = driver.time();
    driver.tap(no());
    EXPECT_TRUE(javaFrom(from).empty());
    EXPECT_EQ(plays("Other button.mp3", from).size(), 1u);
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    until(t0, 0.7 + 2 * kFrame);
    EXPECT_EQ(offerBackdrop().tag, step::VideoOffer::kClosed);
    EXPECT_TRUE(badgeShown(3));
    EXPECT_FALSE(flav_Btn_Check[3]);
    // Refusing does not restore the earlier flavour number.
    EXPECT_EQ(flavor_no, 3);
    EXPECT_TRUE(listEnabled());
    // Still locked: the offer opens again.
    driver.tap(flavourButton(3));
    EXPECT_EQ(offerBackdrop().tag, step::VideoOffer::kOpen);
}

TEST_F(StepFrame, TouchesBesideYesAndNoLeaveTheOfferOpen) {
    enterWithVideoLoaded();
    openOffer(3);
    const std::size_t from = mark();
    driver.tap(eng::Vec2(384, 900));
    // The level button plays its sound and pushes a popup when it takes a tap, so silence and no
    // push show that the offer held the touch back.
    driver.tap(levelButton().worldCenter);  // the top bar does not react either
    driver.advance(1);
    EXPECT_EQ(offerBackdrop().tag, step::VideoOffer::kOpen);
    EXPECT_EQ(offerCard().tag, step::VideoOffer::kAccepting);
    EXPECT_TRUE(soundsFrom(from).empty());
    EXPECT_TRUE(pushes(from).empty());
}

// The reward can arrive long after Yes, when flavor_no already names another flavour. The key to
// store must come from the accepted offer: 3 here, although flavor_no is 4.
TEST_F(StepFrame, RewardStoresTheFlavourWhoseOfferWasAccepted) {
    enterWithVideoLoaded();
    openOffer(3);
    driver.tap(yes());
    driver.advance(0.7 + 2 * kFrame);
    // Another locked flavour's offer, refused: flavor_no now names flavour 4.
    scrollFlavoursLeft();
    openOffer(4);
    driver.tap(no());
    driver.advance(0.7 + 2 * kFrame);
    EXPECT_EQ(flavor_no, 4);

    const std::size_t from = mark();
    driver.javaEvent("earned");
    driver.tick();
    // Looks through the whole recording and not just from the mark, so a single entry also means
    // that neither Yes nor No stored anything.
    const auto stores = driver.recorder().ofKind(steptest::EventKind::StoreInt);
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0].name, "R1V1_flavor_key_3");
    EXPECT_EQ(stores[0].intValue, 1);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("R1V1_flavor_key_4", 0), 0);
    EXPECT_TRUE(badgeShown(4));
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    const auto calls = driver.recorder().ofKind(steptest::EventKind::Java);
    ASSERT_FALSE(javaFrom(from).empty());
    EXPECT_EQ(javaFrom(from), std::vector<std::string>{"showIconAd"});
    // The last Java call is the one the reward caused, with the same arguments as the icon-ad call
    // of set-up.
    EXPECT_EQ(calls.back().args, (std::vector<long long>{0, 1024, 0, 0}));

    // Stored for good: a new run of the app shows flavour 3 free.
    flav_Btn_Check[3] = false;
    // With the run flag cleared, the stored 1 is what can still hide badge 3, while badge 4 shows
    // that the video state still locks flavours.
    enter(1);
    EXPECT_FALSE(badgeShown(3));
    EXPECT_TRUE(badgeShown(4));
}

TEST_F(StepFrame, ASceneLeavingClearsItsRegistration) {
    enterWithVideoLoaded();
    openOffer(3);
    driver.tap(yes());
    ASSERT_EQ(pelvranothRewardListener, scenesListener());
    // The router picks the screen from LEVEL_NO, so the route is set before it is called.
    LEVEL_NO = 17;
    Gen.replaceScreen();
    driver.advance(1);
    EXPECT_EQ(driver.sceneName(), "LevelScreen");
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    driver.javaEvent("earned");  // a late reward reaches nobody
    driver.tick();
    EXPECT_TRUE(driver.recorder().ofKind(steptest::EventKind::StoreInt).empty());
}

// ---- backdrops -------------------------------------------------------------------------------------

struct BackdropCase {
    const char* name;
    int route;
    int fourthViewPart;
    const char* back;       // a piece that gets the vertical scale 1.3
    const char* front;      // the piece that gets 1.18
    bool frontMoves;        // the front goes to (384, 200)
    const char* absent;     // a piece of another backdrop
    int whichLevel;         // WHICHLEVEL_NO after set-up (4 before)
};

// Enters the scene once per pair of route and SET_FOURTH_VIEW_PART and checks which backdrop was
// built.
class StepFrameBackdrops : public StepFrame, public ::testing::WithParamInterface<BackdropCase> {};

TEST_P(StepFrameBackdrops, AreChosenByTheRouteAndLevelFoursDetour) {
    const BackdropCase& c = GetParam();
    SET_FOURTH_VIEW_PART = c.fourthViewPart;
    // Starts at 4 so that both outcomes can be told apart: set-up either writes 1 or leaves the 4.
    WHICHLEVEL_NO = 4;
    enter(c.route);
    ASSERT_FALSE(all(c.back).empty()) << c.back;
    EXPECT_FLOAT_EQ(one(c.back).scaleY, 1.3f);
    EXPECT_FLOAT_EQ(one(c.front).scaleY, 1.18f);
    if (c.frontMoves) {
        EXPECT_TRUE(near(one(c.front).position, eng::Vec2(384, 200)));
    }
    EXPECT_TRUE(all(c.absent).empty()) << c.absent;
    EXPECT_EQ(WHICHLEVEL_NO, c.whichLevel);
    EXPECT_EQ(step()->routeCode, c.route);
}

// Part 2 turns route 1 from the street into the park, while route 2 gives the beach either way. In
// both cases part 2 keeps WHICHLEVEL_NO at 4, even where the backdrop does not change.
INSTANTIATE_TEST_SUITE_P(
    Variants, StepFrameBackdrops,
    ::testing::Values(BackdropCase{"Street", 1, 1, "R1_bg_bck.png", "R1_bg_frnt.png", false, "R2_BG.png", 1},
                      BackdropCase{"Beach", 2, 1, "R2_BG.png", "R2Table.png", true, "R1_bg_bck.png", 1},
                      BackdropCase{"Park", 1, 2, "view.json", "v3_front_table.png", true, "R1_bg_bck.png", 4},
                      BackdropCase{"BeachDuringTheDetour", 2, 2, "R2_BG.png", "R2Table.png", true, "view.json", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StepFrame, StreetPiecesMoveAndTheMiddleIsTall) {
    enter(1);
    EXPECT_FLOAT_EQ(one("R1_bg_middle.png").scaleY, 1.3f);
    const eng::Vec2 bus = one("R1_bus.png").position;
    driver.advance(10);
    // Half of the 20 s run is half of the 1900, which also shows that the bus moves at an even
    // speed.
    EXPECT_NEAR(one("R1_bus.png").position.x, bus.x + 950, 1.0f);  // 1900 in 20 s
    EXPECT_EQ(all("R1_bus_wheel.png").size(), 2u);
}

TEST_F(StepFrame, BeachWavesRollAndCloudsDrift) {
    enter(2);
    ASSERT_FALSE(all("R2BgWaterA_0.png").empty());
    EXPECT_TRUE(near(one("R2BgWaterA_0.png").position, eng::Vec2(384, 512 + 17)));
    const float cloud = one("R2BgCloud_1.png").position.x;
    // The waves run through their twelve frames, 0.1 s each, at opacity 200.
    until(entered, 0.55);
    ASSERT_FALSE(all("R2BgWaterA_6.png").empty());
    EXPECT_EQ(one("R2BgWaterA_6.png").opacity, 200);
    until(entered, 3.0 + kFrame);
    // A tenth of the 30 s drift gives a tenth of the 1000.
    EXPECT_NEAR(one("R2BgCloud_1.png").position.x, cloud + 100, 1.0f);  // 1000 in 30 s
}

TEST_F(StepFrame, ParkFiguresPlayIdleAndWalk) {
    // Part 2 on route 1 is what brings up the park, so it has to be set before the scene is
    // entered.
    SET_FOURTH_VIEW_PART = 2;
    enter(1);
    for (const char* file : {"view.json", "boy2.json", "boy 1.json", "girl1.json"}) {
        const NodeInfo n = one(file);
        ASSERT_FALSE(n.tracks.empty()) << file;
        EXPECT_EQ(n.tracks[0].second, "Idle");
    }
    const float y = one("girl1.json").position.y;
    // girl1 walks to x -200 in 12 s, turns in 0.1 s and walks back.
    until(entered, 12.0 + kFrame);
    EXPECT_NEAR(one("girl1.json").position.x, -200, 1.0f);
    // The walk is level: the height read at the start must come back unchanged at the far end.
    EXPECT_FLOAT_EQ(one("girl1.json").position.y, y);
    until(entered, 12.1 + kFrame);
    // After the 0.1 s turn she is mirrored, facing the way she walks back.
    EXPECT_FLOAT_EQ(one("girl1.json").scaleX, -1.0f);
}

}  // namespace
