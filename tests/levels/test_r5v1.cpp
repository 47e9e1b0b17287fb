// R5V1 played through the driver, up to the fruit: the set-up on the night
// street, the intro popup and the flavour list with its lock badges and the
// video offer, the six stages of the base in order with their hints and
// sounds, and tools released off target sliding back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "engine/Ui.h"
#include "frame/Pelvranoth.h"
#include "host/driver/Query.h"
#include "levels/common/VideoOffer.h"
#include "tests/levels/test_r5v1_support.h"

namespace {

using steptest::Event;
using steptest::EventKind;
using steptest::NodeInfo;
using steptest::R5V1Test;
using steptest::TimedSound;

constexpr double kTol = 2.0 / 60 + 1e-6;  // two frames

// ---- set-up ------------------------------------------------------------------------------

TEST_F(R5V1Test, SetUpRecordsLevelFiveAndBuildsTheNightStreet) {
    WHICHLEVEL_NO = 4;
    enter();
    EXPECT_EQ(driver.sceneName(), "R5V1");
    EXPECT_EQ(WHICHLEVEL_NO, 5);
    EXPECT_EQ(LEVEL, 5);
    // The top banner, the rectangle banner hidden; no icon-ad call; then the
    // top bar asks for the banner height.
    EXPECT_EQ(javaFrom(), (std::vector<std::string>{"bannerAdTop", "rectangleBannerHide", "bannerHeight"}));
    EXPECT_FLOAT_EQ(step()->getScaleY(), 0.85f);

    // The night street: the sky (made 1.3 tall), nine stars, the building
    // lights, the moon, two street lights, two cars and the table.
    const NodeInfo sky = one("R5_BG.png");
    EXPECT_TRUE(near(sky.position, eng::Vec2(384, 512)));
    EXPECT_FLOAT_EQ(sky.scaleY, 1.3f);
    EXPECT_EQ(all("R5BgStar.png").size(), 9u);
    for (const char* piece : {"R5BgMoon.png", "R5BgSLight1.png", "R5BgSLight11.png", "R5BgCarB1.png", "R5BgCarB2.png"})
        EXPECT_EQ(all(piece).size(), 1u) << piece;
    EXPECT_EQ(all("R5BgBLight1.png").size() + all("R5BgBLight2.png").size(), 1u);
    const NodeInfo table = one("R2Table.png");
    EXPECT_TRUE(near(table.position, eng::Vec2(384, 200)));
    EXPECT_FLOAT_EQ(table.scaleY, 1.18f);

    // Only the level button is on screen.
    EXPECT_TRUE(near(one("UI_Level.png").position, eng::Vec2(70, 970)));
    for (const char* button : {"UI_MoreGames.png", "UI_Next.png"})
        for (const NodeInfo& n : all(button)) EXPECT_GT(std::max(n.world.x, n.world.y), 5000) << button;

    // Everything that comes in later waits off screen.
    EXPECT_TRUE(near(describe(flavourList()).position, eng::Vec2(10000, 444)));
    EXPECT_TRUE(near(one("common_main_bowl_bck.png").position, eng::Vec2(-300, 262)));
    EXPECT_TRUE(near(one("R5PMilk_1.png").position, eng::Vec2(1000, 312)));
    EXPECT_TRUE(near(one("com_blender_used_1.png").position, eng::Vec2(-500, 442)));
    EXPECT_TRUE(near(one("R5ChopB.png").position, eng::Vec2(1565, 235)));
    EXPECT_EQ(one("R5ChopB.png").opacity, R5V1::kNotTakeable);
    EXPECT_TRUE(near(one("R5V1PanP_1.png").position, eng::Vec2(1500, 490)));
    EXPECT_TRUE(near(one("R5KnifeP.png").position, eng::Vec2(-350, 470)));
    EXPECT_EQ(one("R5KnifeP.png").opacity, R5V1::kNotTakeable);
    EXPECT_TRUE(near(one("R5KnifeU.png").position, eng::Vec2(1350, 350)));
    EXPECT_TRUE(near(one("com_prgrs_bck.png").position, eng::Vec2(1300, 750)));
    EXPECT_TRUE(near(knifeTip().position, eng::Vec2(511112, 384111)));
    EXPECT_NEAR(knifeTip().scaleX, 0.3f, 1e-5);
    EXPECT_EQ(knifeTip().opacity, 0);
    const NodeInfo target = boardTarget();
    EXPECT_TRUE(near(target.position, eng::Vec2(565, 250)));
    EXPECT_NEAR(target.scaleX, 3.0f, 1e-5);
    EXPECT_EQ(target.opacity, 0);
    EXPECT_FALSE(target.visible);
    for (const auto& [x, y, s] : std::vector<std::tuple<float, float, float>>{{384, 262, 1}, {401, 466, 2}, {639, 441, 2}}) {
        const NodeInfo h = hitArea(x, y);
        EXPECT_EQ(h.z, -100);
        EXPECT_FLOAT_EQ(h.scaleX, s);
    }

    // The cut pieces and guide lines of every cutting flavour, hidden.
    for (int f = 1; f <= 8; ++f) {
        const steptest::FruitPlay fp = steptest::fruitPlayOf(f);
        const int pieces = fp.fruits == 0 ? 0 : static_cast<int>(fp.lines.size()) + 1;
        for (int p = 1; p <= 4; ++p) {
            const auto nodes = all(step::name("R5F%dC_%d.png", f, p));
            ASSERT_EQ(nodes.size(), p <= pieces ? 1u : 0u) << f << "/" << p;
            if (!nodes.empty()) {
                EXPECT_FALSE(nodes[0].visible);
            }
        }
    }
    const auto lines = all("R1V1DLine.png");
    ASSERT_EQ(lines.size(), 12u);
    for (const NodeInfo& l : lines) {
        EXPECT_FALSE(l.visible);
        EXPECT_EQ(l.z, 15);
        EXPECT_FLOAT_EQ(l.position.y, 280);
    }
}

// ---- the intro popup and the flavour list ------------------------------------------------------

TEST_F(R5V1Test, IntroPopupOpensThenItsCloseBringsTheListIn) {
    enter();
    EXPECT_FLOAT_EQ(one("common_popup1.png").scaleX, 0);
    EXPECT_EQ(one("common_popup1.png").z, 10);
    until(entered, 1.0 + kTol);
    ASSERT_EQ(plays("entry_sfx.mp3").size(), 1u);
    EXPECT_NEAR(plays("entry_sfx.mp3")[0].time - entered, 1.0, kTol);
    until(entered, 1.5 + kTol);
    EXPECT_FLOAT_EQ(one("common_popup1.png").scaleX, 1);
    // The close button is not there yet: a tap at its place does nothing.
    driver.tap(closeButton());
    EXPECT_TRUE(plays("exit_sfx.mp3").empty());
    until(entered, 3.0 + kTol);
    EXPECT_NEAR(one("common_popup_close.png").scaleX, 1, 0.05);  // in, and pulsing

    const std::size_t from = mark();
    const double t0 = driver.time();
    driver.tap(closeButton());
    EXPECT_EQ(soundsFrom(from), (std::vector<std::string>{"Other button.mp3", "exit_sfx.mp3"}));
    driver.tick();
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 2u);  // as the popup starts to shrink
    EXPECT_EQ(describe(step()->flavourList().button(1)).opacity, R5V1::kIntroClosed);
    driver.tap(closeButton());  // once only
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 2u);

    until(t0, 1.5 + kTol);
    EXPECT_TRUE(near(describe(flavourList()).position, eng::Vec2(0, 444)));
    ASSERT_EQ(plays("entry_sfx.mp3", from).size(), 1u);
    EXPECT_NEAR(plays("entry_sfx.mp3", from)[0].time - t0, 1.0, kTol);
    // It scrolls to its right end in 1 s at an even pace (halfway at half
    // time, to within a frame), then back in 0.5 s.
    const float right = 768 - 1785;
    const float frameRight = -right / 60, frameLeft = -right / 30;
    until(t0, 2.0);
    EXPECT_NEAR(flavourList()->getInnerContainerPosition().x, right / 2, frameRight + 1);
    until(t0, 2.5 - kFrame);
    EXPECT_NEAR(flavourList()->getInnerContainerPosition().x, right, frameRight + 1);
    until(t0, 2.75);
    EXPECT_NEAR(flavourList()->getInnerContainerPosition().x, right / 2, frameLeft + 1);
    until(t0, 3.0 + kTol);
    EXPECT_NEAR(flavourList()->getInnerContainerPosition().x, 0, 1.0f);
    EXPECT_TRUE(listEnabled());
    EXPECT_FLOAT_EQ(one("common_popup1.png").scaleX, 0);
}

TEST_F(R5V1Test, FreeFlavourStartsTheBaseWithItsPictures) {
    enter();
    openFlavourList();
    const std::size_t from = mark();
    const double t0 = driver.time();
    const eng::Vec2 button = describe(step()->flavourList().button(2)).world;
    driver.tap(flavourButton(2));
    EXPECT_EQ(flavor_no, 2);
    ASSERT_FALSE(all("ToolFin_5.plist").empty());
    EXPECT_TRUE(near(one("ToolFin_5.plist").position, button, 0.05f));
    EXPECT_FALSE(listEnabled());
    driver.tap(flavourButton(1));  // the list is spent
    EXPECT_EQ(flavor_no, 2);

    until(t0, 1.0 + kTol);
    // The list jumps to its right end as it sets off.
    EXPECT_NEAR(flavourList()->getInnerContainerPosition().x, 768 - 1785, 1.0f);
    until(t0, 1.5 + kTol);
    EXPECT_TRUE(near(describe(flavourList()).position, eng::Vec2(-820, 444)));
    until(t0, 2.5 + kTol);
    EXPECT_TRUE(near(one("common_main_bowl_bck.png").position, eng::Vec2(384, 262)));
    EXPECT_TRUE(near(one("R5PMilk_1.png").position, eng::Vec2(650, 312)));
    EXPECT_EQ(soundsFrom(from), (std::vector<std::string>{"ParticleSound2.mp3", "exit_sfx.mp3", "entry_sfx.mp3"}));
    EXPECT_NEAR(plays("exit_sfx.mp3", from)[0].time - t0, 1.0, kTol);
    EXPECT_NEAR(plays("entry_sfx.mp3", from)[0].time - t0, 2.0, kTol);
    // The flavour's own pictures: pan, its two fruits, the fruit in hand,
    // the cut fruits on the board, the fruit mix.
    EXPECT_EQ(all("R5V1PanP_2.png").size(), 1u);
    EXPECT_EQ(all("R5V1PanF2_1.png").size(), 1u);
    EXPECT_EQ(all("R5V1PanF2_2.png").size(), 1u);
    EXPECT_EQ(all("R5UseF_2.png").size(), 1u);
    ASSERT_EQ(all("R5UseFL_2.png").size(), 2u);
    EXPECT_TRUE(near(one("R5UseFL_2.png", 0).position, eng::Vec2(135, 75)));
    EXPECT_TRUE(near(one("R5UseFL_2.png", 1).position, eng::Vec2(340, 75)));
    EXPECT_EQ(all("R5V1MixF2_1.png").size(), 1u);
    EXPECT_EQ(one("R5V1MixF2_1.png").opacity, 0);

    // The first hint: a tap on the milk's lid, 1 s after the base started,
    // the hand 0.5 s later.
    until(t0, 3.5 - kTol);
    EXPECT_FALSE(hintShown());
    until(t0, 3.5 + kTol);
    ASSERT_TRUE(hintShown());
    EXPECT_TRUE(near(hands()[0].position, eng::Vec2(650, 420), 0.05f));
}

// ---- lock badges and the video offer ------------------------------------------------------------

struct BadgeCase {
    const char* name;
    bool videoLoaded;
    std::vector<int> runUnlocked;
    std::vector<std::pair<int, int>> stored;  // flavour, stored value
    std::vector<int> locked;
};

class R5V1Badges : public R5V1Test, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(R5V1Badges, FollowTheRunFlagsTheStoredKeysAndTheVideoState) {
    const BadgeCase& c = GetParam();
    if (c.videoLoaded) {
        driver.javaEvent("loaded");
        driver.tick();
    }
    for (int f : c.runUnlocked) flav_Btn_Check[f] = true;
    for (auto [f, v] : c.stored) eng::UserDefault::getInstance()->setIntegerForKey(step::name("R5V1_flavor_key_%d", f), v);
    enter();
    const auto badges = all("videoadbtn.png");
    ASSERT_EQ(badges.size(), 8u);
    for (int f = 1; f <= 8; ++f) {
        const bool locked = std::find(c.locked.begin(), c.locked.end(), f) != c.locked.end();
        EXPECT_EQ(badges[f - 1].visible, locked) << "flavour " << f;
        EXPECT_NEAR(badges[f - 1].scaleX, 0.6f, 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rule, R5V1Badges,
    ::testing::Values(BadgeCase{"NoVideoYet", false, {}, {}, {}},
                      BadgeCase{"VideoLoaded", true, {}, {}, {3, 4, 5, 6, 7, 8}},
                      BadgeCase{"UnlockedThisRun", true, {8}, {}, {3, 4, 5, 6, 7}},
                      BadgeCase{"StoredOne", true, {}, {{3, 1}, {2, 1}}, {4, 5, 6, 7, 8}},
                      BadgeCase{"StoredTwoStaysLocked", true, {}, {{5, 2}}, {3, 4, 5, 6, 7, 8}},
                      BadgeCase{"NoVideoHidesEvenStoredOnes", false, {}, {{4, 2}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class R5V1Offer : public R5V1Test {
protected:
    void enterWithVideoLoaded() {
        // Another step's key for flavour 3 does not unlock it here.
        eng::UserDefault::getInstance()->setIntegerForKey("R1V1_flavor_key_3", 1);
        driver.javaEvent("loaded");
        driver.tick();
        enter();
        openFlavourList();
    }
    void openOffer(int flavour) {
        tapFlavour(flavour);
        driver.advance(0.7 + 2 * kFrame);
    }
    bool badgeShown(int flavour) const { return all("videoadbtn.png")[static_cast<std::size_t>(flavour - 1)].visible; }
    NodeInfo offerBackdrop() const { return one("BlackBg.png"); }
    eng::Vec2 yes() const { return one("WVidAdPopBtnY.png").worldCenter; }
    eng::Vec2 no() const { return one("WVidAdPopBtnN.png").worldCenter; }
};

TEST_F(R5V1Offer, YesUnlocksTheFlavourForTheRunAndASecondTapTakesIt) {
    enterWithVideoLoaded();
    ASSERT_TRUE(badgeShown(3));
    driver.tap(flavourButton(3));
    EXPECT_EQ(flavor_no, 3);  // written although the flavour is not taken
    EXPECT_EQ(offerBackdrop().tag, step::VideoOffer::kOpen);
    EXPECT_TRUE(all("ToolFin_5.plist").empty());
    driver.advance(0.7 + 2 * kFrame);
    const std::size_t from = mark();
    const double tYes = driver.time();
    driver.tap(yes());
    EXPECT_EQ(javaFrom(from), std::vector<std::string>{"RewardVideoAD"});
    EXPECT_EQ(pelvranothRewardListener, static_cast<PelvranothRewardListener*>(step()));
    until(tYes, 0.7 - kTol);
    EXPECT_TRUE(badgeShown(3));
    until(tYes, 0.7 + kTol);
    EXPECT_FALSE(badgeShown(3));
    EXPECT_TRUE(flav_Btn_Check[3]);
    EXPECT_EQ(offerBackdrop().tag, step::VideoOffer::kClosed);
    EXPECT_TRUE(listEnabled());
    EXPECT_TRUE(driver.recorder().ofKind(EventKind::StoreInt).empty());  // not for good yet

    driver.tap(flavourButton(3));
    EXPECT_FALSE(all("ToolFin_5.plist").empty());
    EXPECT_FALSE(listEnabled());
    waitForHint();
    EXPECT_EQ(all("R5V1PanP_3.png").size(), 1u);
}

TEST_F(R5V1Offer, NoLeavesTheFlavourLockedAndAnyOtherMayBeTaken) {
    enterWithVideoLoaded();
    openOffer(3);
    EXPECT_EQ(flavor_no, 3);
    driver.tap(no());
    driver.advance(0.7 + kTol);
    EXPECT_EQ(offerBackdrop().tag, step::VideoOffer::kClosed);
    EXPECT_TRUE(badgeShown(3));
    EXPECT_FALSE(flav_Btn_Check[3]);
    EXPECT_TRUE(listEnabled());
    driver.tap(flavourButton(2));
    EXPECT_EQ(flavor_no, 2);
    EXPECT_FALSE(all("ToolFin_5.plist").empty());
}

TEST_F(R5V1Offer, RewardStoresTheFlavourAcceptedAtYes) {
    enterWithVideoLoaded();
    openOffer(3);
    driver.tap(yes());
    driver.advance(0.7 + kTol);
    // Then another locked flavour is tapped and refused: flavor_no names it.
    openOffer(4);
    driver.tap(no());
    driver.advance(0.7 + kTol);
    ASSERT_EQ(flavor_no, 4);

    const std::size_t from = mark();
    driver.javaEvent("earned");
    driver.tick();
    const auto stores = driver.recorder().ofKind(EventKind::StoreInt);
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0].name, "R5V1_flavor_key_3");
    EXPECT_EQ(stores[0].intValue, 1);
    EXPECT_TRUE(badgeShown(4));
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    EXPECT_EQ(javaFrom(from), std::vector<std::string>{"showIconAd"});

    // Stored for good: the next visit shows flavour 3 free.
    flav_Btn_Check[3] = false;
    enter();
    EXPECT_FALSE(badgeShown(3));
    EXPECT_TRUE(badgeShown(4));
}

// ---- the stages of the base ----------------------------------------------------------------------

struct StageCase {
    const char* name;
    int stage;
    std::vector<TimedSound> sounds;  // every sound until the next hint shows
    double nextHint;                 // when show_indication runs
    bool nextHintIsTap;
    eng::Vec2 nextHintFrom;          // tap point, or where the drag hint starts (layer space)
    eng::Vec2 nextHintTo;            // where a drag hint ends
    double praiseAt;                 // < 0: no particle and praise
};

class R5V1Stages : public R5V1Test, public ::testing::WithParamInterface<StageCase> {};

TEST_P(R5V1Stages, PlayInOrderWithTheirSoundsAndTheNextHint) {
    const StageCase& c = GetParam();
    enter();
    reachStage(c.stage);
    ASSERT_EQ(step()->stages().current(), c.stage);
    const std::size_t from = mark();
    const double t0 = driver.time();
    playStage(c.stage);
    EXPECT_TRUE(hands().empty());  // the hint goes at the tap or pick
    EXPECT_TRUE(step()->stages().done(c.stage));
    EXPECT_EQ(step()->stages().current(), c.stage + 1);

    if (c.praiseAt >= 0) {
        until(t0, c.praiseAt + kFrame);
        bool atBowl = false;
        for (const NodeInfo& p : all("ToolFin_5.plist")) atBowl = atBowl || near(p.position, eng::Vec2(384, 262));
        EXPECT_TRUE(atBowl) << "no burst at the bowl";
    }
    until(t0, c.nextHint + 0.5 - kTol);
    EXPECT_FALSE(hintShown());
    while (!hintShown() && driver.time() < t0 + c.nextHint + 1.0) driver.tick();
    ASSERT_TRUE(hintShown());
    EXPECT_NEAR(driver.time() - t0, c.nextHint + 0.5, kTol);
    ASSERT_EQ(hands().size(), 1u);
    const NodeInfo hand = hands()[0];
    if (c.nextHintIsTap) {
        EXPECT_TRUE(near(hand.position, c.nextHintFrom, 0.05f)) << hand.position.x << "," << hand.position.y;
    } else {
        const float perFrame = c.nextHintFrom.distance(c.nextHintTo) / 0.8f / 60.0f;
        EXPECT_LE(hand.position.distance(c.nextHintFrom), perFrame + 0.05f)
            << hand.position.x << "," << hand.position.y;
        driver.advance(0.8);
        EXPECT_TRUE(near(hands()[0].position, c.nextHintTo, 0.05f));
    }

    expectSounds(from, t0, c.nextHint + 0.5, c.sounds, kTol);
}

const eng::Vec2 kBowl{384, 262};

INSTANTIATE_TEST_SUITE_P(
    Base, R5V1Stages,
    ::testing::Values(
        StageCase{"OpenMilk", R5V1::kOpenMilk, {{0, "Tap Button.mp3"}}, 1.0, false, {650, 312}, kBowl, -1},
        StageCase{"PourMilk",
                  R5V1::kPourMilk,
                  {{0, "Tap Button.mp3"}, {1.0, "milkpoursound.mp3"}, {5.0, "entry_sfx.mp3"},
                   {5.0, "ParticleSound2.mp3"}, {5.0, "praise"}},
                  6.0, true, {94, 321}, {}, 5.0},
        StageCase{"OpenWhip", R5V1::kOpenWhip, {{0, "Tap Button.mp3"}, {0.5, "Story_open.mp3"}}, 1.5, false,
                  {113, 312}, kBowl, -1},
        StageCase{"Whip",
                  R5V1::kWhip,
                  {{0, "Tap Button.mp3"}, {1.0, "whip_cream_drop.mp3"}, {3.5, "entry_sfx.mp3"},
                   {3.5, "ParticleSound2.mp3"}, {3.5, "praise"}},
                  5.0, false, {126, 299}, kBowl, 3.5},
        StageCase{"Essence",
                  R5V1::kEssence,
                  {{0, "Tap Button.mp3"}, {1.0, "drop.mp3"}, {2.5, "drop.mp3"}, {3.0, "ParticleSound2.mp3"},
                   {3.0, "praise"}, {3.3, "exit_sfx.mp3"}, {4.0, "entry_sfx.mp3"}},
                  5.0, false, {105, 248}, kBowl, 3.0},
        // The fruit stage is laid out: the bowl goes left, the pan and the
        // board come in; the hint runs from the pan to the board.
        StageCase{"Sugar",
                  R5V1::kSugar,
                  {{0, "Tap Button.mp3"}, {0.7, "PowderSound.mp3"}, {3.0, "ParticleSound2.mp3"}, {3.0, "praise"}},
                  5.0, false, {565, 490}, {565, 235}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(R5V1Test, SugarLaysOutTheFruitStage) {
    enter();
    reachStage(R5V1::kSugar);
    playStage(R5V1::kSugar);
    const double t0 = driver.time();
    until(t0, 3.0 + kFrame);
    EXPECT_TRUE(near(all("ToolFin_5.plist").back().position, kBowl));
    until(t0, 4.0 - kTol);
    EXPECT_TRUE(near(one("common_main_bowl_bck.png").position, kBowl));
    until(t0, 4.5 + kTol);
    EXPECT_TRUE(near(one("common_main_bowl_bck.png").position, eng::Vec2(195, 262)));
    for (const NodeInfo& f : all("common_main_bowl_frnt.png"))
        if (f.z == 10) {
            EXPECT_TRUE(near(f.position, eng::Vec2(195, 262)));
        }
    EXPECT_TRUE(near(board().position, eng::Vec2(565, 235)));
    EXPECT_TRUE(near(pan().position, eng::Vec2(565, 490)));
    EXPECT_TRUE(near(knifePanel().position, eng::Vec2(215, 470)));
    // The bowl's hit area stays where it was.
    EXPECT_TRUE(near(bowlTarget().position, kBowl));
}

TEST_F(R5V1Test, MilkPourSoundIsStoppedThreeSecondsAfterThePourStarts) {
    enter();
    reachStage(R5V1::kPourMilk);
    const std::size_t from = mark();
    const double t0 = driver.time();
    playStage(R5V1::kPourMilk);
    until(t0, 4.0 + kTol);
    const auto pour = plays("milkpoursound.mp3", from);
    ASSERT_EQ(pour.size(), 1u);
    EXPECT_FALSE(pour[0].loop);
    const auto stops = driver.recorder().ofKind(EventKind::SoundStop);
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.back().soundId, pour[0].soundId);
    EXPECT_NEAR(stops.back().time - t0, 4.0, kTol);
}

TEST_F(R5V1Test, EssenceDripsTwoDropsIntoTheBowl) {
    enter();
    reachStage(R5V1::kEssence);
    const eng::Vec2 from = toolOf(R5V1::kEssence);
    driver.down(from);
    // The panel shows itself without its dropper; the dropper is at the finger.
    EXPECT_EQ(all("com_panel_fav_9_1.png").size(), 1u);
    EXPECT_TRUE(one("com_panel_fav_9_1.png").visible);
    EXPECT_TRUE(one("com_fav_2_metre_1.png").visible);
    driver.move(bowlTarget().worldCenter);
    driver.up(bowlTarget().worldCenter);
    const double t0 = driver.time();
    until(t0, 0.75);
    ASSERT_EQ(all("com_fav_2_drop.png").size(), 1u);
    EXPECT_EQ(one("com_fav_2_drop.png").z, 10);
    EXPECT_TRUE(near(one("com_fav_2_drop.png").position, eng::Vec2(334, 450 - 110 - 15), 0.6f));
    until(t0, 1.5 + kTol);
    EXPECT_TRUE(all("com_fav_2_drop.png").empty());
    EXPECT_EQ(one("com_fav_drop_2_1.png").opacity, 255);  // drop A
    EXPECT_EQ(one("com_fav_drop_2.png").opacity, 0);
    until(t0, 3.0 + kTol);
    EXPECT_EQ(one("com_fav_drop_2.png").opacity, 255);  // drop B
    EXPECT_EQ(all("com_panel_fav_9.png").size(), 1u);
    until(t0, 3.8 + kTol);
    EXPECT_TRUE(near(one("com_panel_fav_9.png").position, eng::Vec2(-374, 299)));
    until(t0, 4.5 + kTol);
    EXPECT_TRUE(near(one("com_sugar_panel_1.png").position, eng::Vec2(105, 248)));
}

// ---- the hint table's other rows ---------------------------------------------------------------

TEST_F(R5V1Test, NoHintWhileTheFruitIsBeingCutAndTheButtonHintRaisesTheBowlFront) {
    enter();
    reachStage(R5V1::kFruit);
    playStage(R5V1::kFruit);  // the fruit on the board: stage 8 is current
    EXPECT_EQ(step()->stages().current(), R5V1::kFruitDone);
    EXPECT_EQ(step()->stages().currentHint().kind, step::Hint::Kind::None);
    waitForHint();
    for (float x : steptest::fruitPlayOf(1).lines) {
        cutAt(x);
        waitForHint();
    }
    cutOneFruit();
    tipBoard();
    waitForHint();
    // The jar's hint: from the jar to the bowl.
    ASSERT_EQ(hands().size(), 1u);
    EXPECT_LE(hands()[0].position.distance(eng::Vec2(104, 442)), 8.0f);
    for (const NodeInfo& f : all("common_main_bowl_frnt.png")) EXPECT_EQ(f.visible, f.z != 10);
    playStage(R5V1::kJar);
    waitForHint();
    EXPECT_TRUE(near(hands()[0].position, eng::Vec2(418, 439), 0.05f));
    for (const NodeInfo& f : all("common_main_bowl_frnt.png")) EXPECT_EQ(f.visible, f.z == 10);
}

// ---- tools released off target ----------------------------------------------------------------------

struct SlideCase {
    const char* name;
    int stage;
    int flavour;
    const char* held;   // the image of what the finger holds
    eng::Vec2 home;     // where it slides back to (layer space)
    double slide;       // seconds it takes
    bool hides;         // it hides when back
    const char* tool;   // the image that shows again ("" for none)
};

class R5V1SlideBack : public R5V1Test, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(R5V1SlideBack, AToolReleasedOffTargetGoesBackAndTheHintReturns) {
    const SlideCase& c = GetParam();
    enter();
    reachStage(c.stage, c.flavour);
    const eng::Vec2 from = toolOf(c.stage);
    const eng::Vec2 off(from.x, from.y + 150);
    const std::size_t at = mark();
    driver.down(from);
    EXPECT_EQ(plays("Tap Button.mp3", at).size(), 1u);
    driver.move(off);
    driver.up(off);
    const double t0 = driver.time();
    EXPECT_FALSE(step()->stages().done(c.stage));

    // While it goes back another touch is ignored.
    driver.advance(0.2);
    driver.down(from);
    driver.up(from);
    EXPECT_EQ(plays("Tap Button.mp3", at).size(), 1u);

    until(t0, c.slide + kTol);
    const auto held = all(c.held);
    ASSERT_FALSE(held.empty());
    bool back = false;
    for (const NodeInfo& n : held)
        back = back || (near(n.position, c.home, 0.05f) && n.visible == !c.hides) ||
               (c.hides && near(n.position, step::kFarAway));
    EXPECT_TRUE(back) << c.held;
    if (*c.tool) {
        EXPECT_TRUE(one(c.tool).visible);
    }
    EXPECT_FALSE(step()->stages().picked(c.stage));
    until(t0, c.slide + 0.5 - kTol);
    EXPECT_FALSE(hintShown());
    until(t0, c.slide + 0.5 + kTol);
    EXPECT_TRUE(hintShown());
    playStage(c.stage);
    EXPECT_TRUE(step()->stages().done(c.stage));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, R5V1SlideBack,
    ::testing::Values(
        SlideCase{"Milk", R5V1::kPourMilk, 1, "R5UMilk_1.png", {650, 312}, 0.5, true, "R5PMilk_2.png"},
        SlideCase{"WhippedCream", R5V1::kWhip, 1, "com_whip_use_1.png", {113, 312}, 0.5, true, "com_panel_whip_4.png"},
        SlideCase{"Essence", R5V1::kEssence, 1, "com_fav_2_metre_1.png", {113, 329}, 0.5, true, "com_panel_fav_9.png"},
        SlideCase{"Sugar", R5V1::kSugar, 1, "com_sugar_use_ani_1.png", {105, 248}, 0.5, true, "com_sugar_panel_1.png"},
        SlideCase{"FruitInHand", R5V1::kFruit, 5, "R5UseF_5.png", {565, 490}, 0.7, true, "R5V1PanF5_1.png"},
        SlideCase{"Pan", R5V1::kFruit, 8, "R5V1PanP_8.png", {384, 490}, 0.5, false, ""},
        SlideCase{"Jar", R5V1::kJar, 3, "com_blender_used_1.png", {104, 442}, 0.5, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the milk's lid before the base ---------------------------------------------------------------

TEST_F(R5V1Test, TheLidAnswersFromSetUpAndLeavesOneHintHand) {
    enter();
    driver.advance(0.2);
    const std::size_t from = mark();
    const double t0 = driver.time();
    driver.tap(lidTarget().worldCenter);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_TRUE(step()->stages().done(R5V1::kOpenMilk));
    EXPECT_EQ(all("R5PMilk_2.png").size(), 1u);
    until(t0, 0.5 + kTol);
    EXPECT_TRUE(one("R5PMLid_1.png").visible);
    EXPECT_TRUE(near(one("R5PMLid_1.png").position, eng::Vec2(277, 279)));
    // The milk hint comes 1 s later, from the panel still off screen.
    until(t0, 1.5 - kTol);
    EXPECT_FALSE(hintShown());
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 1.5, kTol);
    ASSERT_EQ(hands().size(), 1u);
    EXPECT_LE(hands()[0].position.distance(eng::Vec2(1000, 312)), 14.0f);
    // The panel cannot be taken off screen; the base then starts with its
    // own hint, which replaces the first hand.
    openFlavourList();
    driver.tap(flavourButton(1));
    driver.advance(3.5 + kTol);
    EXPECT_EQ(hands().size(), 1u);
    EXPECT_TRUE(hintShown());
    playStage(R5V1::kPourMilk);
    EXPECT_TRUE(step()->stages().done(R5V1::kPourMilk));
    EXPECT_TRUE(hands().empty());
}

TEST_F(R5V1Test, LiftingTheFingerWhileAStageRunsMovesNothing) {
    enter();
    reachStage(R5V1::kWhip);
    playStage(R5V1::kWhip);
    EXPECT_TRUE(step()->stages().slideBackPending());
    driver.tap(eng::Vec2(100, 100));
    driver.advance(1.0);
    EXPECT_TRUE(step()->stages().busy());
    waitForHint();
    EXPECT_FALSE(step()->stages().busy());
    EXPECT_FALSE(step()->stages().slideBackPending());
}

}  // namespace
