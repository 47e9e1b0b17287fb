// R5V1's fruit, blender and end, played through the driver: a fruit laid
// on the board and cut by the knife along its guide lines, right to left,
// with the knife's tip 30 left of and 150 above the finger; the knife and
// the board guarded by their own busy flag and opacities; the board tipped
// into the bowl; flavours 3 and 8 tipping their pan instead; every flavour
// through its whole fruit stage; the jar, the blender run and route 10.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/driver/Query.h"
#include "tests/levels/test_r5v1_support.h"

namespace {

using steptest::Event;
using steptest::EventKind;
using steptest::FruitPlay;
using steptest::fruitPlayOf;
using steptest::NodeInfo;
using steptest::R5V1Test;

constexpr double kTol = 2.0 / 60 + 1e-6;  // two frames
const eng::Vec2 kBowl{384, 262};

class R5V1Fruit : public R5V1Test {
protected:
    // The pieces of flavour f's fruit, 1..n.
    std::vector<NodeInfo> pieces(int f) const {
        std::vector<NodeInfo> out;
        for (int p = 1; p <= 4; ++p)
            for (const NodeInfo& n : all(step::name("R5F%dC_%d.png", f, p))) out.push_back(n);
        return out;
    }
    // The guide lines of the chosen flavour, right to left: every cutting
    // flavour's lines are made in flavour order.
    std::vector<NodeInfo> lines() const {
        std::size_t first = 0;
        for (int f = 1; f < flavor_no; ++f) first += fruitPlayOf(f).lines.size();
        const auto made = all("R1V1DLine.png");
        std::vector<NodeInfo> out;
        for (std::size_t k = 0; k < fruitPlayOf(flavor_no).lines.size() && first + k < made.size(); ++k)
            out.push_back(made[first + k]);
        return out;
    }
    std::vector<NodeInfo> cutFruits() const { return all(step::name("R5UseFL_%d.png", flavor_no)); }
    int knifeCuts(std::size_t from = 0) const { return static_cast<int>(plays("KnifeSound.mp3", from).size()); }
};

// ---- the first fruit onto the board ---------------------------------------------------------------

TEST_F(R5V1Fruit, TheFruitGoesOntoTheBoardAndTheKnifeComesReady) {
    enter();
    reachStage(R5V1::kFruit, 1);
    // Neither the knife nor the board can be taken yet.
    std::size_t from = mark();
    driver.tap(knifePanel().worldCenter);
    driver.tap(board().worldCenter);
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_FALSE(step()->knifeHeld());
    EXPECT_FALSE(step()->boardHeld());

    from = mark();
    const eng::Vec2 at = toolOf(R5V1::kFruit);
    driver.down(at);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);  // one sound for the pick
    EXPECT_TRUE(step()->fruitInHand());
    EXPECT_FALSE(one("R5V1PanF1_1.png").visible);
    EXPECT_TRUE(one("R5V1PanF1_2.png").visible);
    EXPECT_TRUE(near(one("R5UseF_1.png").world, at, 0.05f));
    driver.move(boardTarget().worldCenter);
    EXPECT_TRUE(step()->stages().done(R5V1::kFruit));
    EXPECT_FALSE(step()->fruitInHand());  // a second fruit is to come
    driver.up(boardTarget().worldCenter);
    const double t0 = driver.time();

    until(t0, 0.5 - kTol);
    EXPECT_FALSE(pieces(1)[0].visible);
    EXPECT_EQ(knifePanel().opacity, R5V1::kNotTakeable);
    EXPECT_FALSE(hintShown());
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 0.5, kTol);
    EXPECT_TRUE(near(one("R5UseF_1.png").position, step::kFarAway));
    for (const NodeInfo& p : pieces(1)) {
        EXPECT_TRUE(p.visible);
        EXPECT_TRUE(near(p.position, eng::Vec2(590, 296)));
    }
    ASSERT_EQ(lines().size(), 3u);
    for (const NodeInfo& l : lines()) EXPECT_TRUE(l.visible);
    EXPECT_EQ(knifePanel().opacity, R5V1::kTakeable);
    EXPECT_FALSE(step()->knifeBusy());
    // The knife's hint: from the knife panel to the board.
    ASSERT_EQ(hands().size(), 1u);
    const NodeInfo hand = hands()[0];
    EXPECT_LE(hand.position.distance(eng::Vec2(215, 470)), 10.0f) << hand.position.x << "," << hand.position.y;
    driver.advance(0.8);
    EXPECT_TRUE(near(hands()[0].position, eng::Vec2(565, 235), 0.05f));
}

// ---- the knife ------------------------------------------------------------------------------------------

class R5V1Knife : public R5V1Fruit {
protected:
    // Flavour 1's first fruit on the board, the knife's hint showing.
    void fruitOnBoard() {
        enter();
        reachStage(R5V1::kFruit, 1);
        playStage(R5V1::kFruit);
        waitForHint();
    }
};

TEST_F(R5V1Knife, TheKnifeFollowsTheFingerWithItsTipAboveAndLeft) {
    fruitOnBoard();
    const std::size_t from = mark();
    driver.down(knifePanel().worldCenter);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_TRUE(step()->knifeHeld());
    EXPECT_TRUE(step()->knifeBusy());
    EXPECT_TRUE(hands().empty());
    EXPECT_FALSE(knifePanel().visible);
    EXPECT_EQ(knife().z, 16);
    EXPECT_TRUE(near(knife().position, eng::Vec2(215, 470), 0.05f));
    // A finger away from the lines: the knife and the tip follow, nothing is cut.
    const eng::Vec2 finger(300, 300);
    driver.move(onScreen(finger));
    EXPECT_TRUE(near(knife().position, finger, 0.05f));
    EXPECT_TRUE(near(knifeTip().position, eng::Vec2(270, 450), 0.05f));
    EXPECT_EQ(knifeCuts(from), 0);
    // A second tap on the knife panel while the knife is held does nothing.
    EXPECT_TRUE(step()->knifeHeld());
}

TEST_F(R5V1Knife, TheLinesAreCutRightToLeftOnly) {
    fruitOnBoard();
    const std::vector<float> xs = fruitPlayOf(1).lines;  // 640, 605, 570
    const std::size_t from = mark();
    driver.down(knifePanel().worldCenter);
    // The tip on the leftmost line alone (its box meets neither line 1 nor
    // line 2): no cut.
    driver.move(onScreen(530 + 30, kLineY - 150));
    EXPECT_EQ(knifeCuts(from), 0);
    EXPECT_TRUE(step()->knifeHeld());
    EXPECT_EQ(step()->currentCut(), 1);
    // The tip on line 1: the cut.
    const double t0 = driver.time();
    driver.move(fingerForLine(xs[0]));
    EXPECT_EQ(knifeCuts(from), 1);
    EXPECT_FALSE(step()->knifeHeld());
    EXPECT_EQ(step()->currentCut(), 2);
    EXPECT_FALSE(lines()[0].visible);
    EXPECT_TRUE(lines()[1].visible);
    // The blade passes in front of the piece it cuts off, behind the rest.
    const auto p = pieces(1);
    EXPECT_EQ(p[0].z, 4);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(p[k].z, 6) << k;
    EXPECT_EQ(knife().z, 5);
    // Further moves do not carry the knife: it makes its stroke.
    driver.move(fingerForLine(xs[1]));
    driver.up(fingerForLine(xs[1]));
    EXPECT_EQ(knifeCuts(from), 1);

    // The stroke: down onto the line's place, through the fruit, away.
    until(t0, 0.2);
    EXPECT_TRUE(near(knife().position, eng::Vec2(xs[0] + 30, 320), 0.05f));
    until(t0, 1.0 - kTol);
    EXPECT_TRUE(near(pieces(1)[0].position, eng::Vec2(590, 296), 0.05f));
    EXPECT_EQ(knife().z, 5);
    until(t0, 1.0);
    EXPECT_TRUE(near(knife().position, eng::Vec2(xs[0] + 30, 80), 0.05f));
    EXPECT_EQ(knife().z, 15);
    until(t0, 1.2 + kTol);
    EXPECT_TRUE(near(pieces(1)[0].position, eng::Vec2(598, 296), 0.05f));  // the cut-off part shifts right
    EXPECT_TRUE(near(pieces(1)[1].position, eng::Vec2(590, 296), 0.05f));
    // The knife panel comes back 1.5 s after the cut, with its hint.
    until(t0, 1.5 - kTol);
    EXPECT_FALSE(knifePanel().visible);
    EXPECT_TRUE(step()->knifeBusy());
    driver.tap(knifePanel().worldCenter);
    EXPECT_FALSE(step()->knifeHeld());
    until(t0, 1.5 + kTol);
    EXPECT_TRUE(near(knife().position, step::kFarAway));
    EXPECT_TRUE(knifePanel().visible);
    EXPECT_FALSE(step()->knifeBusy());
    EXPECT_TRUE(hintShown());
    // Now line 2.
    cutAt(xs[1]);
    EXPECT_EQ(knifeCuts(from), 2);
    EXPECT_EQ(step()->currentCut(), 3);
}

TEST_F(R5V1Knife, AKnifeLetGoWithoutACutGoesBackToItsPanel) {
    fruitOnBoard();
    driver.down(knifePanel().worldCenter);
    driver.move(onScreen(300, 300));
    driver.up(onScreen(300, 300));
    const double t0 = driver.time();
    EXPECT_FALSE(step()->knifeHeld());
    EXPECT_TRUE(step()->knifeBusy());
    for (const NodeInfo& p : pieces(1)) EXPECT_EQ(p.z, 0);
    until(t0, 0.8 - kTol);
    EXPECT_FALSE(knifePanel().visible);
    EXPECT_FALSE(hintShown());
    until(t0, 0.8 + kTol);
    EXPECT_TRUE(near(knife().position, step::kFarAway));
    EXPECT_TRUE(knifePanel().visible);
    EXPECT_FALSE(step()->knifeBusy());
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(hands().size(), 1u);
    // And the knife can be taken again.
    cutAt(fruitPlayOf(1).lines[0]);
    EXPECT_EQ(step()->currentCut(), 2);
}

struct SoundSwitchCase {
    const char* name;
    int music;
    std::size_t knifeSounds;
};

class R5V1KnifeSound : public R5V1Knife, public ::testing::WithParamInterface<SoundSwitchCase> {};

TEST_P(R5V1KnifeSound, PlaysOnlyWithSoundOn) {
    fruitOnBoard();
    MUSIC = GetParam().music;
    const std::size_t from = mark();
    cutAt(fruitPlayOf(1).lines[0]);
    EXPECT_EQ(step()->currentCut(), 2);
    EXPECT_EQ(plays("KnifeSound.mp3", from).size(), GetParam().knifeSounds);
}

INSTANTIATE_TEST_SUITE_P(Music, R5V1KnifeSound,
                         ::testing::Values(SoundSwitchCase{"On", 1, 1}, SoundSwitchCase{"Off", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(R5V1Knife, TheSecondFruitComesOnlyAfterTheFirstIsCut) {
    fruitOnBoard();
    const std::vector<float> xs = fruitPlayOf(1).lines;
    cutAt(xs[0]);
    waitForHint();
    cutAt(xs[1]);
    waitForHint();
    const std::size_t from = mark();
    cutAt(xs[2]);
    const double t0 = driver.time();
    EXPECT_EQ(step()->currentCut(), 4);
    EXPECT_FALSE(step()->stages().done(R5V1::kFruit));  // open again for the next fruit
    EXPECT_EQ(step()->currentFruit(), 2);
    EXPECT_EQ(step()->followUp(), R5V1::kNextFruit);
    until(t0, 1.2 - kTol);
    EXPECT_FALSE(cutFruits()[0].visible);
    until(t0, 1.2 + kTol);
    EXPECT_TRUE(cutFruits()[0].visible);
    EXPECT_TRUE(near(cutFruits()[0].position, eng::Vec2(120, 85)));
    EXPECT_FALSE(cutFruits()[1].visible);
    for (const NodeInfo& p : pieces(1)) EXPECT_FALSE(p.visible);
    // The pan takes a pick again only after its hint; the knife stays busy
    // until the next fruit is on the board.
    until(t0, 1.5 + kTol);
    EXPECT_TRUE(knifePanel().visible);
    EXPECT_TRUE(step()->knifeBusy());
    EXPECT_EQ(step()->currentCut(), 1);
    for (const NodeInfo& p : pieces(1)) EXPECT_TRUE(near(p.position, eng::Vec2(590, 296)));
    const std::size_t taps = mark();
    driver.tap(toolOf(R5V1::kFruit));
    driver.tap(knifePanel().worldCenter);
    EXPECT_TRUE(plays("Tap Button.mp3", taps).empty());
    until(t0, 2.7 - kTol);
    EXPECT_FALSE(hintShown());
    until(t0, 2.7 + kTol);
    ASSERT_TRUE(hintShown());
    EXPECT_LE(hands()[0].position.distance(eng::Vec2(565, 490)), 12.0f);
    EXPECT_TRUE(one("R5V1PanF1_2.png").visible);

    // The second fruit, cut the same way; its cut fruit is the second.
    cutOneFruit();
    EXPECT_EQ(knifeCuts(from), 4);
    EXPECT_EQ(step()->currentFruit(), 3);
    for (const NodeInfo& c : cutFruits()) EXPECT_TRUE(c.visible);
    EXPECT_TRUE(near(cutFruits()[1].position, eng::Vec2(270, 85)));
}

// ---- the board ----------------------------------------------------------------------------------------

class R5V1Board : public R5V1Fruit {
protected:
    // Flavour `f` cut completely, the board's hint showing.
    void boardReady(int f) {
        enter();
        reachStage(R5V1::kFruit, f);
        for (int k = 0; k < fruitPlayOf(f).fruits; ++k) cutOneFruit();
    }
};

TEST_F(R5V1Board, TheKnifeAndThePanLeaveAndTheBoardBecomesTakeable) {
    enter();
    reachStage(R5V1::kFruit, 6);
    playStage(R5V1::kFruit);
    waitForHint();
    cutAt(fruitPlayOf(6).lines[0]);
    waitForHint();
    cutAt(fruitPlayOf(6).lines[1]);
    const double t0 = driver.time();
    EXPECT_EQ(step()->followUp(), R5V1::kBoardReady);
    until(t0, 1.5 + kTol);
    EXPECT_TRUE(knifePanel().visible);
    until(t0, 2.0 - kTol);
    EXPECT_EQ(board().opacity, R5V1::kNotTakeable);
    until(t0, 2.0 + kTol);
    EXPECT_TRUE(near(knifePanel().position, eng::Vec2(-500, 470)));
    EXPECT_TRUE(near(pan().position, eng::Vec2(1200, 490)));
    EXPECT_EQ(board().opacity, R5V1::kTakeable);
    EXPECT_TRUE(near(boardTarget().position, eng::Vec2(195, 250)));
    EXPECT_FALSE(step()->knifeBusy());
    // One cut fruit only for flavours 6 and 7.
    ASSERT_EQ(cutFruits().size(), 2u);
    EXPECT_TRUE(cutFruits()[0].visible);
    EXPECT_TRUE(near(cutFruits()[0].position, eng::Vec2(280, 75)));
    EXPECT_FALSE(cutFruits()[1].visible);
    // The board's hint ends at (384, 262), not at the bowl or the target.
    ASSERT_EQ(hands().size(), 1u);
    EXPECT_LE(hands()[0].position.distance(eng::Vec2(565, 235)), 12.0f);
    driver.advance(0.8);
    EXPECT_TRUE(near(hands()[0].position, kBowl, 0.05f));
}

TEST_F(R5V1Board, ABoardLetGoOffTargetStaysHeldAndFollowsTheNextDrag) {
    boardReady(4);
    waitForHint();
    const std::size_t from = mark();
    driver.down(board().worldCenter);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_TRUE(hands().empty());
    EXPECT_EQ(board().z, 16);
    const eng::Vec2 off(650, 700);
    driver.move(onScreen(off));
    driver.up(onScreen(off));
    driver.advance(1.0);
    EXPECT_TRUE(step()->boardHeld());
    EXPECT_TRUE(near(board().position, off, 0.05f));
    // A tap on it takes nothing again; the next drag from anywhere brings it
    // under the finger.
    driver.tap(board().worldCenter);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    driver.down(onScreen(100, 800));
    driver.move(onScreen(120, 800));
    EXPECT_TRUE(near(board().position, eng::Vec2(120, 800), 0.05f));
    driver.move(boardTarget().worldCenter);
    EXPECT_FALSE(step()->boardHeld());
    driver.up(boardTarget().worldCenter);
}

TEST_F(R5V1Board, TheBoardTipsTheCutFruitIntoTheBowl) {
    boardReady(2);
    waitForHint();
    const std::size_t from = mark();
    tipBoard();
    const double t0 = driver.time();
    EXPECT_FALSE(step()->boardHeld());
    EXPECT_TRUE(step()->knifeBusy());
    until(t0, 0.5 + kTol);
    EXPECT_TRUE(near(board().position, eng::Vec2(450, 550), 0.05f));
    EXPECT_NEAR(board().rotation, -40, 0.05f);
    ASSERT_EQ(plays("exit_sfx.mp3", from).size(), 1u);
    EXPECT_NEAR(plays("exit_sfx.mp3", from)[0].time - t0, 0.5, kTol);
    until(t0, 1.0 - kTol);
    EXPECT_TRUE(near(board().position, eng::Vec2(450, 550), 0.05f));  // tipped for 0.5 s
    until(t0, 1.0 + kTol);
    for (const NodeInfo& c : cutFruits()) EXPECT_FALSE(c.visible);
    EXPECT_TRUE(near(cutFruits()[0].position, eng::Vec2(135 - 350, 75), 0.05f));
    const NodeInfo mix = one("R5V1MixF2_1.png");
    EXPECT_EQ(mix.opacity, 255);
    EXPECT_TRUE(near(mix.position, eng::Vec2(194, 163)));
    until(t0, 1.0 + kFrame + kTol);
    EXPECT_TRUE(near(all("ToolFin_5.plist").back().position, eng::Vec2(195, 262)));
    until(t0, 1.5 + kTol);
    EXPECT_TRUE(near(board().position, eng::Vec2(1350, 450), 0.05f));  // off again, upright
    EXPECT_NEAR(board().rotation, 0, 0.05f);
    until(t0, 2.0 - kTol);
    EXPECT_FALSE(step()->stages().done(R5V1::kFruitDone));
    until(t0, 2.0 + kTol);
    EXPECT_TRUE(near(one("common_main_bowl_bck.png").position, kBowl));
    // The bowl front is back too: the fruit is finished; the jar comes in.
    EXPECT_TRUE(step()->stages().done(R5V1::kFruitDone));
    until(t0, 3.0 + kTol);
    ASSERT_EQ(plays("entry_sfx.mp3", from).size(), 1u);
    EXPECT_NEAR(plays("entry_sfx.mp3", from)[0].time - t0, 3.0, kTol);
    until(t0, 3.5 + kTol);
    EXPECT_TRUE(near(jar().position, eng::Vec2(104, 442)));
    // Neither knife nor board answers any more.
    const std::size_t late = mark();
    driver.tap(board().worldCenter);
    driver.tap(knifePanel().worldCenter);
    EXPECT_TRUE(plays("Tap Button.mp3", late).empty());
    until(t0, 4.5 - kTol);
    EXPECT_FALSE(hintShown());
    until(t0, 4.5 + kTol);
    EXPECT_TRUE(hintShown());
}

// ---- the pan road of flavours 3 and 8 --------------------------------------------------------------

struct PanCase {
    const char* name;
    int flavour;
    double rightedAt;  // the pan is upright again: the fruit is finished
    double mixIn;      // the fruit mix has faded in
    std::vector<double> slides;  // when each pan fruit starts to slide off
};

class R5V1Pan : public R5V1Fruit, public ::testing::WithParamInterface<PanCase> {};

TEST_P(R5V1Pan, ThePanIsTippedIntoTheBowl) {
    const PanCase& c = GetParam();
    enter();
    reachStage(R5V1::kFruit, c.flavour);
    // The pan stands beside the bowl, which stayed in the middle.
    EXPECT_TRUE(near(pan().position, eng::Vec2(384, 490)));
    EXPECT_TRUE(near(one("common_main_bowl_bck.png").position, kBowl));
    EXPECT_TRUE(near(board().position, eng::Vec2(1565, 235)));
    std::vector<eng::Vec2> onPan;
    for (std::size_t k = 0; k < c.slides.size(); ++k)
        onPan.push_back(one(step::name("R5V1PanF%d_%d.png", c.flavour, static_cast<int>(k) + 1)).position);
    const std::size_t from = mark();
    const eng::Vec2 finger = toolOf(R5V1::kFruit);
    driver.down(finger);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_TRUE(near(pan().world, finger, 0.05f));
    driver.move(bowlTarget().worldCenter);
    EXPECT_TRUE(step()->stages().done(R5V1::kFruit));
    driver.up(bowlTarget().worldCenter);
    const double t0 = driver.time();
    until(t0, 0.5 + kTol);
    EXPECT_TRUE(near(pan().position, eng::Vec2(475, 450), 0.05f));
    EXPECT_NEAR(pan().rotation, -40, 0.05f);
    for (std::size_t k = 0; k < c.slides.size(); ++k) {
        const std::string fruit = step::name("R5V1PanF%d_%d.png", c.flavour, static_cast<int>(k) + 1);
        until(t0, c.slides[k] + 0.5 - kTol);
        EXPECT_TRUE(one(fruit).visible) << fruit;
        until(t0, c.slides[k] + 0.5 + kTol);
        EXPECT_FALSE(one(fruit).visible) << fruit;
        EXPECT_TRUE(near(one(fruit).position, onPan[k] + eng::Vec2(-150, -50), 0.05f));
    }
    until(t0, c.mixIn + kTol);
    EXPECT_EQ(one(step::name("R5V1MixF%d_1.png", c.flavour)).opacity, 255);
    until(t0, c.rightedAt - kTol);
    EXPECT_FALSE(step()->stages().done(R5V1::kFruitDone));
    until(t0, c.rightedAt + kTol);
    EXPECT_TRUE(step()->stages().done(R5V1::kFruitDone));
    EXPECT_NEAR(pan().rotation, 0, 0.05f);
    EXPECT_TRUE(near(all("ToolFin_5.plist").back().position, kBowl));
    until(t0, c.rightedAt + 0.5 + kTol);
    EXPECT_TRUE(near(pan().position, eng::Vec2(1275, 450), 0.05f));
    until(t0, c.rightedAt + 1.5 + kTol);
    EXPECT_TRUE(near(jar().position, eng::Vec2(104, 442)));
    until(t0, c.rightedAt + 2.5 - kTol);
    EXPECT_FALSE(hintShown());
    until(t0, c.rightedAt + 2.5 + kTol);
    EXPECT_TRUE(hintShown());
    // No knife, no board on this road.
    EXPECT_EQ(knifeCuts(), 0);
    EXPECT_TRUE(near(knifePanel().position, eng::Vec2(-350, 470)));
}

INSTANTIATE_TEST_SUITE_P(Flavours, R5V1Pan,
                         ::testing::Values(PanCase{"Three", 3, 2.0, 1.5, {0.5, 0.7}},
                                           PanCase{"Eight", 8, 2.5, 2.0, {0.5, 0.7, 0.9, 1.1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- every flavour's fruit, and on to the end ----------------------------------------------------------

class R5V1EveryFlavour : public R5V1Fruit, public ::testing::WithParamInterface<int> {};

TEST_P(R5V1EveryFlavour, PlaysItsFruitStageAndTheStepLeadsToRouteTen) {
    const int f = GetParam();
    const FruitPlay fp = fruitPlayOf(f);
    enter();
    reachStage(R5V1::kFruit, f);
    const std::size_t from = mark();
    playFruit();
    EXPECT_TRUE(step()->stages().done(R5V1::kFruit));
    EXPECT_TRUE(step()->stages().done(R5V1::kFruitDone));
    EXPECT_EQ(step()->stages().current(), R5V1::kJar);
    EXPECT_EQ(knifeCuts(from), fp.fruits * static_cast<int>(fp.lines.size()));
    int shown = 0;
    for (const NodeInfo& c : cutFruits()) shown += c.visible ? 1 : 0;
    EXPECT_EQ(shown, 0);  // tipped into the bowl with the board
    if (fp.fruits > 0) {
        EXPECT_EQ(step()->currentFruit(), fp.fruits + 1);
        EXPECT_TRUE(near(board().position, eng::Vec2(1350, 450), 0.05f));
        for (const NodeInfo& p : pieces(f)) EXPECT_FALSE(p.visible);
        for (const NodeInfo& l : lines()) EXPECT_FALSE(l.visible);
    } else {
        EXPECT_TRUE(near(pan().position, eng::Vec2(1275, 450), 0.05f));
    }
    EXPECT_EQ(one(step::name("R5V1MixF%d_1.png", f)).opacity, 255);
    EXPECT_TRUE(near(jar().position, eng::Vec2(104, 442)));
    EXPECT_TRUE(near(one("common_main_bowl_bck.png").position, kBowl));

    playStage(R5V1::kJar);
    waitForHint();
    playStage(R5V1::kBlenderButton);
    driver.advance(8.0 + kTol);
    EXPECT_EQ(LEVEL_NO, 10);
    EXPECT_FALSE(all(step::name("R5V1MixF%d_8.png", f)).empty());
    driver.advance(2.0);
    EXPECT_EQ(driver.sceneName(), "R5V2");
    EXPECT_EQ(flavor_no, f);
}

INSTANTIATE_TEST_SUITE_P(Flavours, R5V1EveryFlavour, ::testing::Range(1, 9),
                         [](const auto& info) { return "Flavour" + std::to_string(info.param); });

// ---- the jar, the blender and the end -------------------------------------------------------------------

TEST_F(R5V1Fruit, TheJarGoesIntoTheBowlAndTheBarComesIn) {
    enter();
    reachStage(R5V1::kJar, 3);
    const std::size_t from = mark();
    const eng::Vec2 finger = toolOf(R5V1::kJar);
    driver.down(finger);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    driver.move(bowlTarget().worldCenter);
    EXPECT_TRUE(step()->stages().done(R5V1::kJar));
    driver.up(bowlTarget().worldCenter);
    const double t0 = driver.time();
    until(t0, 0.5 + kTol);
    EXPECT_TRUE(near(jar().position, eng::Vec2(399, 512), 0.05f));
    for (const NodeInfo& f : all("common_main_bowl_frnt.png")) EXPECT_EQ(f.visible, f.z == 10);
    EXPECT_EQ(soundsFrom(from), (std::vector<std::string>{"Tap Button.mp3", "drop.mp3", "entry_sfx.mp3"}));
    until(t0, 1.0 + kTol);
    EXPECT_TRUE(near(one("com_prgrs_bck.png").position, eng::Vec2(384, 750)));
    // The button's hint: 1 s after the jar has landed, the hand 0.5 s later.
    until(t0, 2.0 - kTol);
    EXPECT_FALSE(hintShown());
    until(t0, 2.0 + kTol);
    ASSERT_TRUE(hintShown());
    EXPECT_TRUE(near(hands()[0].position, eng::Vec2(418, 439), 0.05f));
}

TEST_F(R5V1Fruit, BlenderRunsSixSecondsThenTheStepEndsOnRouteTen) {
    enter();
    reachStage(R5V1::kBlenderButton, 3);
    const eng::Vec2 button0 = one("com_blender_button.png").position;
    const std::size_t from = mark();
    const double t0 = driver.time();
    playStage(R5V1::kBlenderButton);
    EXPECT_TRUE(step()->stages().done(R5V1::kBlenderButton));
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_TRUE(hands().empty());
    driver.tap(buttonTarget().worldCenter);  // once only
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_FLOAT_EQ(*one("com_prgrs_frnt.png").percent, 0);

    until(t0, 0.3 + kTol);
    EXPECT_TRUE(near(one("com_blender_button.png").position, button0 + eng::Vec2(0, -65), 0.05f));
    ASSERT_EQ(plays("blender_snd.mp3", from).size(), 1u);
    const Event blender = plays("blender_snd.mp3", from)[0];
    EXPECT_TRUE(blender.loop);
    EXPECT_NEAR(blender.time - t0, 0.3, kTol);
    for (const char* gone : {"R5MilkInBA11.png", "com_whip_in_bowl_4.png", "com_fav_drop_2.png", "com_fav_drop_2_1.png"})
        EXPECT_FALSE(one(gone).visible) << gone;
    // The fruit mix hides; the sugar in the bowl becomes the mixture.
    int hiddenMix = 0;
    for (const NodeInfo& n : all("R5V1MixF3_1.png")) hiddenMix += n.visible ? 0 : 1;
    EXPECT_EQ(hiddenMix, 1);
    // The mixture shows the flavour's frames 1, 2, 2, then 4, 5, 5, then 7, 8, 8.
    until(t0, 0.3 + 0.1);
    EXPECT_FALSE(all("R5V1MixF3_1.png").empty());
    EXPECT_TRUE(near(one("R5V1MixF3_1.png").position, eng::Vec2(194, 163)));
    until(t0, 0.3 + 0.5);
    EXPECT_FALSE(all("R5V1MixF3_2.png").empty());
    until(t0, 0.3 + 2.1);
    EXPECT_FALSE(all("R5V1MixF3_4.png").empty());
    until(t0, 3.3);
    EXPECT_NEAR(*one("com_prgrs_frnt.png").percent, 50, 1.0);  // filling evenly
    until(t0, 0.3 + 4.5);
    EXPECT_FALSE(all("R5V1MixF3_8.png").empty());
    until(t0, 6.3 + kTol);
    EXPECT_FLOAT_EQ(*one("com_prgrs_frnt.png").percent, 100);
    // The sound loops for 6.2 s, until 0.2 s after the third lap.
    until(t0, 6.5 + kTol);
    const auto stops = driver.recorder().ofKind(EventKind::SoundStop);
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.back().soundId, blender.soundId);
    EXPECT_NEAR(stops.back().time - t0, 6.5, kTol);
    EXPECT_FALSE(all("R5V1MixF3_8.png").empty());
    EXPECT_FALSE(all("com_blender_used.png").empty());
    until(t0, 6.9 + kTol);
    EXPECT_FLOAT_EQ(one("com_prgrs_star.png").scaleX, 1);
    until(t0, 7.5);
    EXPECT_TRUE(near(one("com_prgrs_bck.png").position, eng::Vec2(1300, 750)));
    EXPECT_TRUE(near(one("com_blender_used.png").position, eng::Vec2(383, 612), 0.05f));

    until(t0, 8.0 - kTol);
    EXPECT_EQ(LEVEL_NO, 5);
    until(t0, 8.0 + kTol);
    EXPECT_EQ(LEVEL_NO, 10);
    EXPECT_TRUE(near(one("com_blender_used.png").position, eng::Vec2(883, 612), 0.05f));
    const double done = t0 + 8.0;
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 2u);
    const std::size_t afterEnd = mark();
    driver.tap(buttonTarget().worldCenter);
    driver.tap(one("com_blender_used.png").worldCenter);
    EXPECT_TRUE(soundsFrom(afterEnd).empty());

    until(done, 1.0 + kTol);
    bool cheered = false;
    for (const Event& e : driver.recorder().events())
        if (e.kind == EventKind::SoundPlay && (e.name == "vac_snd_12.mp3" || e.name == "vac_snd_4.mp3") &&
            std::abs(e.time - done - 1.0) <= kTol)
            cheered = true;
    EXPECT_TRUE(cheered);
    ASSERT_FALSE(all("FullScreenPar_3.plist").empty());
    EXPECT_EQ(one("FullScreenPar_3.plist").z, 50);

    until(done, 2.0 - kTol);
    EXPECT_EQ(driver.sceneName(), "R5V1");
    until(done, 2.0 + kTol);
    EXPECT_EQ(driver.sceneName(), "R5V2");
    EXPECT_EQ(LEVEL, 5);
}

}  // namespace
