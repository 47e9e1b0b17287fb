// R1V2's cup and scoops played through the driver: the cup list after the
// second popup, unlocked and locked cups with the video offer and the reward,
// the three scrapes and balls, slide-backs, and the end of the step.
#include <gtest/gtest.h>

#include "engine/Settings.h"
#include "frame/Pelvranoth.h"
#include "tests/levels/test_r1v2_support.h"

namespace {

using steptest::Event;
using steptest::EventKind;
using steptest::NodeInfo;
using steptest::R1V2Test;

// Fixture for everything after the second popup. `reachCups` plays the earlier stages and stops
// with the list ready for a tap; from there a test either chooses a cup or goes through the video
// offer with the two offer waits. The scoop fixture below builds on it.
class R1V2CupTest : public R1V2Test {
protected:
    // Plays up to the second popup, closes it and waits for the cup list.
    void reachCups() {
        enter();
        reachStage(R1V2::kSecondPopupStage);
        playStage(R1V2::kSecondPopupStage);
        // Choosing a cup has no hint hand, so the wait is for the list itself; `waitForHint` would
        // have nothing to return on here.
        waitForCups();
    }
    // The video offer's card accepts an answer.
    void waitForOffer() {
        // `isOpen` is true right after the tap on a locked cup, so a test that answers must wait
        // for `accepting` instead.
        waitFor([this] { return step()->videoOffer().accepting(); }, 3, "offer");
    }
    void waitForOfferClosed() {
        // The offer still counts as open while it closes after an answer. The unlocking and the
        // re-enabling of the list are checked only after this wait.
        waitFor([this] { return !step()->videoOffer().isOpen(); }, 3, "offer closed");
    }
    // Finds the badge by its image among the button's direct children. Null means no such button
    // or no badge on it, and the callers use the result unchecked. After an unlock the badge is
    // hidden but stays a child, so it can still be looked up.
    eng::Sprite* badge(int n) const {
        auto* b = step()->cupList().button(n);
        if (!b) return nullptr;
        for (eng::Node* c : b->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(c); s && s->getImageFile() == "videoadbtn.png") return s;
        return nullptr;
    }
    // Drags the list so that the cups further right come into view.
    void scrollCupsLeft() {
        // Both places are read before the drag moves them. The finger goes from cup 3 to 60 left
        // of cup 1, so the content shifts left by the distance between the two cups plus 60.
        const eng::Vec2 a = cupButton(3), b = cupButton(1);
        driver.drag(a, eng::Vec2(b.x - 60, b.y), 0.5);
        // The list can glide on after the finger lifts; a button's place read before it rests
        // would be out of date by the time of the tap.
        waitFor([this] { return !cupList()->isAutoScrolling() && !cupList()->isDragging(); }, 2, "list at rest");
        driver.advance(0.3);
    }
};

TEST_F(R1V2CupTest, TheSecondPopupBringsTheCupListIn) {
    enter();
    reachStage(R1V2::kSecondPopupStage);
    R1V2* s = step();
    const std::size_t from = mark();
    // Times below are counted from this one moment, so waiting until 0.5 and then until 1.5 ends
    // 1.5 s after the tap, not 2.0 s.
    const double t0 = driver.time();
    playStage(R1V2::kSecondPopupStage);
    driver.tick();
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 2u);
    until(t0, 0.5 + kSlack);
    EXPECT_FLOAT_EQ(s->firstPopup()->getScaleX(), 0);
    until(t0, 1.5 + kSlack);
    EXPECT_TRUE(near(cupList()->getPosition(), design(0, 440)));
    const auto in = lastPlay("entry_sfx.mp3", from);
    ASSERT_TRUE(in.has_value());
    EXPECT_NEAR(in->time - t0, 1.0, kSlack);
    // It shows its right end, then its left end again.
    float rightmost = 0;
    // The far end is reached between two checks, so each frame is sampled. The content moves left
    // as x falls, hence the minimum: 768 - 2000 = -1232 is the x at which the right end is in
    // view.
    while (driver.time() - t0 < 2.5 + kSlack) {
        driver.tick();
        rightmost = std::min(rightmost, cupList()->getInnerContainerPosition().x);
    }
    EXPECT_NEAR(rightmost, 768 - 2000, 0.01f);
    until(t0, 3.0 + kSlack);
    EXPECT_NEAR(cupList()->getInnerContainerPosition().x, 0, 0.01f);
    // No hint, and the stage engine stays busy until a cup is chosen.
    EXPECT_FALSE(hintShown());
    EXPECT_TRUE(s->stages().busy());
    driver.tap(centre(s->scoopPanel()));
    // The mark dates from before the popup was closed, so this also shows that closing it makes no
    // pick sound.
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
}

TEST_F(R1V2CupTest, AnUnlockedCupIsChosenAndTheScoopComesIn) {
    reachCups();
    R1V2* s = step();
    // A value that the tap does not give, so the 2 below can only come from the tap on cup 2.
    R1CUP_NO = 7;
    const std::size_t from = mark();
    const double t0 = driver.time();
    driver.tap(cupButton(2));
    EXPECT_EQ(R1CUP_NO, 2);
    const auto p = praise(from);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_FLOAT_EQ(p[0].volume, 1.0f);
    EXPECT_EQ(plays("ParticleSound2.mp3", from).size(), 1u);
    ASSERT_EQ(particles().size(), 1u);
    EXPECT_TRUE(near(particles()[0].position, design(513, 336)));
    EXPECT_TRUE(s->cupBack()->isVisible());
    EXPECT_TRUE(s->cupFront()->isVisible());
    EXPECT_EQ(s->cupFront()->getImageFile(), "R1UseCup_2.png");
    // The ball sprite stays hidden until the first ball drops into the cup.
    EXPECT_FALSE(s->ball()->isVisible());
    // The list is disabled at once: a second tap does nothing.
    EXPECT_FALSE(cupList()->isEnabled());
    driver.tap(cupButton(1));
    EXPECT_EQ(R1CUP_NO, 2);
    EXPECT_EQ(praise(from).size(), 1u);

    until(t0, 0.5 + kSlack);
    const auto out = lastPlay("exit_sfx.mp3", from);
    ASSERT_TRUE(out.has_value());
    EXPECT_NEAR(out->time - t0, 0.5, kSlack);
    EXPECT_NEAR(cupList()->getInnerContainerPosition().x, 768 - 2000, 0.01f);
    until(t0, 1.0 + kSlack);
    // In view the list lies at x 0; moved 820 to the left, it is past the whole 768 width of the
    // design.
    EXPECT_TRUE(near(cupList()->getPosition(), design(-820, 440)));
    until(t0, 2.0 + kSlack);
    const auto in = lastPlay("entry_sfx.mp3", from);
    ASSERT_TRUE(in.has_value());
    EXPECT_NEAR(in->time - t0, 1.5, kSlack);
    EXPECT_TRUE(near(s->scoopPanel()->getPosition(), design(590, 207)));
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 2.6, kSlack);
    // The wide tolerance leaves room for a hand that has already set off on its drag when the wait
    // returns.
    EXPECT_TRUE(near(hand().position, design(590, 207), 10.0f));
    EXPECT_EQ(s->stages().current(), R1V2::kScrape1Stage);
}

TEST_F(R1V2CupTest, ALockedCupOpensTheOfferAndNoLeavesItLocked) {
    // With the locks on, cup 3 shows its badge while cup 1 can still be chosen, as the end of the
    // test checks.
    LockManage = true;
    reachCups();
    R1V2* s = step();
    ASSERT_TRUE(badge(3)->isVisible());
    const std::size_t from = mark();
    driver.tap(cupButton(3));
    // Its number is written although it is locked; it is not chosen.
    EXPECT_EQ(R1CUP_NO, 3);
    EXPECT_TRUE(s->videoOffer().isOpen());
    EXPECT_FALSE(cupList()->isEnabled());
    EXPECT_FALSE(s->cupBack()->isVisible());
    EXPECT_TRUE(praise(from).empty());
    waitForOffer();
    driver.tap(centre(s->videoOffer().noButton()));
    EXPECT_EQ(plays("Other button.mp3", from).size(), 1u);
    waitForOfferClosed();
    EXPECT_TRUE(cupList()->isEnabled());
    EXPECT_TRUE(badge(3)->isVisible());
    EXPECT_FALSE(R1Cup_Btn_Check[3]);
    // The refused cup's number stays in `R1CUP_NO`, so the number alone does not mean that a cup
    // was chosen; the visible cup does.
    EXPECT_EQ(R1CUP_NO, 3);
    EXPECT_TRUE(java().callsTo("RewardVideoAD").empty());
    // An unlocked cup goes on as usual.
    driver.tap(cupButton(1));
    EXPECT_EQ(R1CUP_NO, 1);
    EXPECT_TRUE(s->cupBack()->isVisible());
    EXPECT_EQ(s->cupFront()->getImageFile(), "R1UseCup_1.png");
}

TEST_F(R1V2CupTest, YesUnlocksTheCupForTheRunWithoutChoosingIt) {
    LockManage = true;
    reachCups();
    R1V2* s = step();
    driver.tap(cupButton(3));
    waitForOffer();
    const std::size_t from = mark();
    driver.tap(centre(s->videoOffer().yesButton()));
    EXPECT_EQ(java().callsTo("RewardVideoAD").size(), 1u);
    // The step registers itself as the listener when Yes is tapped, before any reward has come.
    EXPECT_EQ(pelvranothRewardListener, static_cast<PelvranothRewardListener*>(s));
    EXPECT_EQ(plays("Other button.mp3", from).size(), 1u);
    // Unlocked when the offer has closed, not before.
    EXPECT_TRUE(badge(3)->isVisible());
    waitForOfferClosed();
    EXPECT_FALSE(badge(3)->isVisible());
    // No "earned" event is sent in this test: the unlock for the run follows from Yes and the
    // offer's closing. Storing it is the reward's part, tested next.
    EXPECT_TRUE(R1Cup_Btn_Check[3]);
    EXPECT_TRUE(cupList()->isEnabled());
    EXPECT_FALSE(s->cupBack()->isVisible());
    EXPECT_FALSE(hintShown());
    // The player taps it again to choose it.
    driver.tap(cupButton(3));
    EXPECT_TRUE(s->cupBack()->isVisible());
    EXPECT_EQ(s->cupFront()->getImageFile(), "R1UseCup_3.png");
    EXPECT_EQ(R1CUP_NO, 3);
}

TEST_F(R1V2CupTest, TheRewardStoresTheCupWhoseOfferWasAccepted) {
    LockManage = true;
    reachCups();
    R1V2* s = step();
    driver.tap(cupButton(3));
    waitForOffer();
    driver.tap(centre(s->videoOffer().yesButton()));
    waitForOfferClosed();
    // Another locked cup tapped (and refused) before the reward arrives.
    scrollCupsLeft();
    ASSERT_TRUE(badge(5)->isVisible());
    driver.tap(cupButton(5));
    // `R1CUP_NO` is now 5 while the accepted offer was for cup 3. A step that stored the cup named
    // by `R1CUP_NO` would write key 5 and fail below.
    ASSERT_EQ(R1CUP_NO, 5);
    ASSERT_TRUE(s->videoOffer().isOpen());
    waitForOffer();
    driver.tap(centre(s->videoOffer().noButton()));
    waitForOfferClosed();
    // The listener stays registered until the reward comes.
    ASSERT_EQ(pelvranothRewardListener, static_cast<PelvranothRewardListener*>(s));

    // Marked and cleared after both offers, so that only what the reward itself causes is counted.
    const std::size_t from = mark();
    java().clearCalls();
    ASSERT_TRUE(driver.javaEvent("earned"));
    driver.tick();
    std::vector<std::pair<std::string, int>> stored;
    // Every stored integer since the mark is collected, not just the expected key, so an extra
    // write for cup 5 would fail the comparison too.
    for (std::size_t i = from; i < driver.recorder().events().size(); ++i) {
        const Event& e = driver.recorder().events()[i];
        if (e.kind == EventKind::StoreInt) stored.emplace_back(e.name, e.intValue);
    }
    EXPECT_EQ(stored, (std::vector<std::pair<std::string, int>>{{"R1V2_cup_key_3", 1}}));
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("R1V2_cup_key_3", 0), 1);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("R1V2_cup_key_5", 0), 0);
    // The registration is used up by one reward.
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    const auto icon = java().callsTo("showIconAd");
    ASSERT_EQ(icon.size(), 1u);
    EXPECT_EQ(icon[0].args, (std::vector<long long>{0, 1024, 0, 0}));
    EXPECT_TRUE(java().callsTo("rectangleBannerHide").empty());
    EXPECT_FALSE(badge(3)->isVisible());
    EXPECT_TRUE(badge(5)->isVisible());
}

// ---- scoops ----------------------------------------------------------------------------

class R1V2ScoopTest : public R1V2CupTest {
protected:
    // `cup` must be an unlocked one: a locked cup opens the offer, and the hint of the first
    // scrape would not follow.
    void reachScoops(int cup = 1) {
        reachCups();
        driver.tap(cupButton(cup));
        waitForHint();
    }
};

TEST_F(R1V2ScoopTest, AScrapeFillsTheScoopAndOpensAHoleInTheTray) {
    reachScoops();
    R1V2* s = step();
    std::size_t from = mark();
    driver.down(centre(s->scoopPanel()));
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    // The pick swaps two nodes: the panel hides and the loose scoop appears in its place. The
    // centre is a world point, so it is converted to the step's space before it is compared.
    EXPECT_FALSE(s->scoopPanel()->isVisible());
    EXPECT_TRUE(s->scoop()->isVisible());
    EXPECT_TRUE(near(s->scoop()->getPosition(), s->convertToNodeSpace(centre(s->scoopPanel())), 0.1f));
    // The first scrape's target lies where stage 14 left it.
    EXPECT_TRUE(near(s->hitD()->getPosition(), design(142, 254)));
    // Missing the tray: the tip is 210 left of and 45 below the finger.
    const eng::Vec2 miss = world(s->hitD()->getPosition() + design(210, 45) + design(0, 260));
    driver.move(miss);
    EXPECT_TRUE(near(s->hitC()->getPosition(), s->convertToNodeSpace(miss) - design(210, 45), 0.1f));
    EXPECT_FALSE(s->stages().done(R1V2::kScrape1Stage));
    const eng::Vec2 hit = scoopTipOnD();
    driver.move(hit);
    // The stage is done by the move that brings the tip onto the target, before the finger is
    // lifted.
    EXPECT_TRUE(s->stages().done(R1V2::kScrape1Stage));
    const double t0 = driver.time();
    driver.up(hit);
    until(t0, 0.3 + kSlack);
    // The scoop only passes through this point on its way to (300, 206), hence the loose
    // tolerance.
    EXPECT_TRUE(near(s->scoop()->getPosition(), design(300, 350), 8.0f));
    EXPECT_TRUE(s->scoop()->isFlippedY());
    EXPECT_TRUE(s->scoopCream()->isFlippedY());
    EXPECT_TRUE(s->scoopFront()->isFlippedY());
    const auto rub = lastPlay("rub cream.mp3", from);
    ASSERT_TRUE(rub.has_value());
    EXPECT_NEAR(rub->time - t0, 0.3, kSlack);
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(s->scoopCream()->isVisible());
    until(t0, 1.3 + kSlack);
    EXPECT_EQ(s->scoopCream()->getImageFile(), "com_fav_3_scoop_in_5.png");
    EXPECT_EQ(s->scratch()->getOpacity(), 255);
    EXPECT_EQ(s->scoopHole(1)->getOpacity(), 255);
    EXPECT_EQ(s->scoopHole(2)->getOpacity(), 0);
    until(t0, 1.4 + kSlack);
    EXPECT_TRUE(near(s->scoop()->getPosition(), design(300, 206)));
    EXPECT_FALSE(s->scoop()->isFlippedY());
    EXPECT_FALSE(s->scoopCream()->isFlippedY());
    // One target node serves both kinds of stage: after the scrape it moves from the tray to the
    // cup, ready for the ball.
    EXPECT_TRUE(near(s->hitD()->getPosition(), design(479, 361)));
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 2.0, kSlack);
    EXPECT_TRUE(near(hand().position, design(142, 224), 8.0f));
}

TEST_F(R1V2ScoopTest, AScoopReleasedOffTheTrayGoesBackToThePanel) {
    reachScoops();
    R1V2* s = step();
    driver.down(centre(s->scoopPanel()));
    const eng::Vec2 away = world(design(600, 600));
    // The tip is at (600 - 210, 600 - 45) = (390, 555), far from the tray's target.
    driver.move(away);
    const double t0 = driver.time();
    driver.up(away);
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(s->scoop()->getPosition(), s->scoopPanel()->getPosition()));
    // The slide-back undoes the swap made at the pick, so the next try starts from the panel
    // again.
    EXPECT_FALSE(s->scoop()->isVisible());
    EXPECT_TRUE(s->scoopPanel()->isVisible());
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 0.6, kSlack);
    EXPECT_EQ(s->stages().current(), R1V2::kScrape1Stage);
}

TEST_F(R1V2ScoopTest, ABallDropsIntoTheCupAndTheScoopGoesBack) {
    reachScoops();
    R1V2* s = step();
    playStage(R1V2::kScrape1Stage);
    waitForHint();
    const std::size_t from = mark();
    // The loaded scoop lies on the tray as its own node, so a ball is picked from the scoop and
    // not from the panel.
    driver.down(centre(s->scoop()));
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    const eng::Vec2 hit = scoopTipOnD();
    driver.move(hit);
    EXPECT_TRUE(s->stages().done(R1V2::kBall1Stage));
    EXPECT_TRUE(s->scoop()->isFlippedY());
    const double t0 = driver.time();
    driver.up(hit);
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(s->scoop()->getPosition(), design(690, 490)));
    const auto ball = lastPlay("cream ball.mp3", from);
    ASSERT_TRUE(ball.has_value());
    EXPECT_NEAR(ball->time - t0, 0.5, kSlack);
    EXPECT_EQ(s->scoop()->getImageFile(), "com_scoop_use_2.png");
    until(t0, 0.8 + kSlack);
    EXPECT_EQ(s->scoop()->getImageFile(), "com_scoop_use_1.png");
    // Checked just before and just after 1.0 s, which pins the moment the ball appears to within
    // the slack on either side.
    until(t0, 1.0 - kSlack);
    EXPECT_FALSE(s->ball()->isVisible());
    until(t0, 1.0 + kSlack);
    EXPECT_TRUE(s->ball()->isVisible());
    EXPECT_EQ(s->ball()->getImageFile(), "R1V2_F3inC_1.png");
    EXPECT_FALSE(s->scoopCream()->isVisible());
    // The cream is hidden and put back at its place for the next scrape. This point is not passed
    // through `design`, unlike the scoop's.
    EXPECT_TRUE(near(s->scoopCream()->getPosition(), eng::Vec2(244, 106)));
    until(t0, 1.1 + kSlack);
    EXPECT_FALSE(s->scoop()->isFlippedY());
    until(t0, 2.1 + kSlack);
    EXPECT_TRUE(near(s->scoop()->getPosition(), design(590, 207)));
    EXPECT_FALSE(s->scoop()->isVisible());
    EXPECT_TRUE(s->scoopPanel()->isVisible());
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 2.7, kSlack);
    EXPECT_EQ(s->stages().current(), R1V2::kScrape2Stage);

    // The second scrape aims a little further left and opens the second hole.
    driver.down(centre(s->scoopPanel()));
    // The target returns to the tray by the time of the pick, 22 left of and 12 above the first
    // scrape's (142, 254). The hit point must therefore be worked out after the finger is down.
    EXPECT_TRUE(near(s->hitD()->getPosition(), design(120, 266)));
    const eng::Vec2 hit2 = scoopTipOnD();
    driver.move(hit2);
    driver.up(hit2);
    driver.advance(1.4);
    EXPECT_EQ(s->scoopHole(2)->getOpacity(), 255);
    EXPECT_EQ(s->scoopHole(3)->getOpacity(), 0);
    waitForHint();
    playStage(R1V2::kBall2Stage);
    driver.advance(1.0 + kSlack);
    // One ball sprite shows all the scoops: its image changes with each drop, from `_1` to `_3`.
    EXPECT_EQ(s->ball()->getImageFile(), "R1V2_F3inC_2.png");
    EXPECT_TRUE(near(s->scoop()->getPosition(), design(610, 490)));
}

TEST_F(R1V2ScoopTest, ABallReleasedOffTheCupSlidesBackLoaded) {
    reachScoops();
    R1V2* s = step();
    playStage(R1V2::kScrape1Stage);
    waitForHint();
    driver.down(centre(s->scoop()));
    const eng::Vec2 away = world(design(700, 150));
    driver.move(away);
    const double t0 = driver.time();
    driver.up(away);
    until(t0, 0.5 + kSlack);
    // The rest place is x 302, two right of where the scrape left the scoop. Unlike an empty
    // scoop, a loaded one stays visible and does not turn back into the panel.
    EXPECT_TRUE(near(s->scoop()->getPosition(), design(302, 206)));
    EXPECT_TRUE(s->scoop()->isVisible());
    EXPECT_TRUE(s->scoopCream()->isVisible());
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 0.6, kSlack);
    // Picked again from there, it drops its ball.
    playStage(R1V2::kBall1Stage);
    EXPECT_TRUE(s->stages().done(R1V2::kBall1Stage));
}

TEST_F(R1V2ScoopTest, TheThirdBallEndsTheStepWithRouteEleven) {
    reachScoops(2);
    R1V2* s = step();
    // Stops short of the third ball; the last wait returns with that ball's hint showing.
    for (int k = R1V2::kScrape1Stage; k < R1V2::kBall3Stage; ++k) {
        playStage(k);
        waitForHint();
    }
    // Switched off only now, in the middle of the step, so the zero volumes below show that the
    // sounds take the setting as it is when they play.
    MUSIC = 0;
    const std::size_t from = mark();
    const double t0 = driver.time();
    playStage(R1V2::kBall3Stage);
    until(t0, 0.5 + kSlack);
    // The third ball drops midway between the first two, at x 690 and 610, and 60 higher.
    EXPECT_TRUE(near(s->scoop()->getPosition(), design(650, 550)));
    until(t0, 1.0 + kSlack);
    EXPECT_EQ(s->ball()->getImageFile(), "R1V2_F3inC_3.png");
    until(t0, 2.0 + kSlack);
    EXPECT_FALSE(s->scoop()->isVisible());
    EXPECT_TRUE(s->scoopPanel()->isVisible());
    until(t0, 3.0 + kSlack);
    // 590 + 500 = 1090 is beyond the right edge at 768; the tray leaves the other way, to 127 -
    // 500 = -373.
    EXPECT_TRUE(near(s->scoopPanel()->getPosition(), design(590 + 500, 207)));
    const auto out = lastPlay("exit_sfx.mp3", from);
    ASSERT_TRUE(out.has_value());
    EXPECT_NEAR(out->time - t0, 3.0, kSlack);
    EXPECT_FLOAT_EQ(out->volume, 0.0f);
    until(t0, 3.5 + kSlack);
    EXPECT_TRUE(near(s->tray()->getPosition(), design(127 - 500, 237)));
    // Back and front go to the same point, so the cup stays whole as it moves to the middle, 768 /
    // 2 = 384.
    EXPECT_TRUE(near(s->cupBack()->getPosition(), design(384, 336)));
    EXPECT_TRUE(near(s->cupFront()->getPosition(), design(384, 336)));
    // The route number changes at 4.0 s, the end of the step; the cheer and the change of scene
    // are timed from there, 1 s and 2 s later.
    until(t0, 4.0 - kSlack);
    EXPECT_EQ(LEVEL_NO, 6);
    until(t0, 4.0 + kSlack);
    EXPECT_EQ(LEVEL_NO, 11);
    EXPECT_FALSE(hintShown());
    // Nothing reacts any more but the top bar and the back key.
    const std::size_t late = mark();
    driver.tap(centre(s->scoopPanel()));
    EXPECT_TRUE(plays("Tap Button.mp3", late).empty());
    // The cheer 1 s later, at volume MUSIC (switched off here).
    until(t0, 5.0 + kSlack);
    const auto cheer = praise(from);
    // Counted from before the last drag, so the ball itself brings no praise of its own.
    ASSERT_EQ(cheer.size(), 1u);
    // Either of two cheers may play, so both names are accepted.
    EXPECT_TRUE(cheer[0].name == "vac_snd_12.mp3" || cheer[0].name == "vac_snd_4.mp3") << cheer[0].name;
    EXPECT_FLOAT_EQ(cheer[0].volume, 0.0f);
    EXPECT_NEAR(cheer[0].time - t0, 5.0, kSlack);
    const auto burst = lastPlay("ParticleSound2.mp3", from);
    ASSERT_TRUE(burst.has_value());
    EXPECT_NEAR(burst->time - t0, 5.0, kSlack);
    const auto full = all("FullScreenPar_3.plist");
    ASSERT_EQ(full.size(), 1u);
    EXPECT_TRUE(near(full[0].position, design(384, 512)));
    EXPECT_EQ(full[0].z, 50);
    // The router 2 s after the end: level 1's decoration step, at once.
    until(t0, 6.0 - kSlack);
    EXPECT_EQ(driver.sceneName(), "R1V2");
    until(t0, 6.0 + kSlack);
    const Event* replace = driver.recorder().last(EventKind::SceneReplace);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->name, "R1V3");
    EXPECT_FLOAT_EQ(replace->fade, 0.0f);
    EXPECT_NEAR(replace->time - t0, 6.0, kSlack);
    EXPECT_EQ(LEVEL, 1);
    // The cup chosen at the start is still set when the next step takes over.
    EXPECT_EQ(R1CUP_NO, 2);
}

}  // namespace
