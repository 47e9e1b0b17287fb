// R3V2's first information popup and its flavour list played through the
// driver: the close button acts only on the fully open popup, three picks
// (a locked one through the video offer), the badges of both lists, and
// the reward storing the flavour whose offer was accepted.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/Settings.h"
#include "frame/Pelvranoth.h"
#include "tests/levels/test_r3v2_support.h"

namespace {

using steptest::NodeInfo;
using steptest::R3V2Test;

// ---- the popup --------------------------------------------------------------------------------

TEST_F(R3V2Test, ThePopupsCloseButtonActsOnlyOnceThePopupIsFullyOpen) {
    enter();
    R3V2* s = step();
    // Before the popup opens (scale 0) a tap where its close button will be
    // does nothing; so does one while it grows.
    const std::size_t early = mark();
    // The popup still has scale 0, so the button's place is worked out from the popup's own
    // position instead of being read from the button: 305 - 50 = 255 to the right and 85 - 50 = 35
    // up.
    driver.tap(world(s->popup()->getPosition() + eng::Vec2(305 - 50, 85 - 50)));
    EXPECT_EQ(s->popupClose()->getOpacity(), R3V2::kCloseReady);
    EXPECT_TRUE(plays("exit_sfx.mp3", early).empty());

    reachFirstPopup();
    ASSERT_FLOAT_EQ(s->popup()->getScaleX(), 1);
    const std::size_t from = mark();
    driver.tap(centre(s->popupClose()));
    // The button's opacity doubles as its state: the tap turns kCloseReady into kCloseUsed at
    // once, before the popup has begun to shrink.
    EXPECT_EQ(s->popupClose()->getOpacity(), R3V2::kCloseUsed);
    driver.tick();
    // Once at the tap and once as the popup starts to shrink.
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 2u);
    driver.advance(0.5);
    EXPECT_FLOAT_EQ(s->popup()->getScaleX(), 0);
    // A second tap does nothing.
    const std::size_t again = mark();
    driver.tap(centre(s->popupClose()));
    EXPECT_TRUE(plays("exit_sfx.mp3", again).empty());
}

// A tap that comes too early must be dropped without using the button up. If it did mark the
// button as used, the popup could not be closed any more and the step would stop here.
TEST_F(R3V2Test, ATapBeforeThePopupIsFullyOpenLeavesItClosable) {
    enter();
    R3V2* s = step();
    waitForHint();
    // Each stage is played only after the stage number has moved on and the next hint is up.
    // kSpoonStage is left out of the loop because it opens the popup, so waiting for a hint after
    // it would be the wrong wait.
    for (int k = R3V2::kBowlStage; k < R3V2::kSpoonStage; ++k) {
        playStage(k);
        waitFor([this, k] { return step()->stage() > k && hintShown(); });
    }
    playStage(R3V2::kSpoonStage);
    // The popup grows: tap at the close button's place while it does.
    waitFor([s] { return s->popup()->getScaleX() > 0.3f; });
    // Together with the wait for more than 0.3 this pins the tap to the growing phase. At scale 1
    // the tap would be a valid one and the check below would test something else.
    ASSERT_LT(s->popup()->getScaleX(), 1.0f);
    driver.tap(world(s->popup()->getPosition() + eng::Vec2(255, 35)));
    EXPECT_EQ(s->popupClose()->getOpacity(), R3V2::kCloseReady);
    waitForClose();
    driver.tap(centre(s->popupClose()));
    EXPECT_EQ(s->popupClose()->getOpacity(), R3V2::kCloseUsed);
}

// The checks follow one time line from the tap: the list stays parked until 1.0 s, slides in by
// 1.5 s, scrolls to its right end by 2.5 s and is back at its left end at 3.0 s. Reading the place
// just before and just after 1.0 s, kSlack to each side, fixes the moment the list appears.
TEST_F(R3V2Test, ClosingTheFirstPopupBringsTheFlavourListIn) {
    enter();
    reachFirstPopup();
    R3V2* s = step();
    eng::ui::ScrollView* list = flavourList();
    driver.tap(centre(s->popupClose()));
    const double t0 = driver.time();
    std::size_t from = mark();
    until(t0, 1.0 - kSlack);
    EXPECT_TRUE(near(list->getPosition(), design(10000, 444)));
    until(t0, 1.0 + kSlack);
    EXPECT_EQ(plays("entry_sfx.mp3", from).size(), 1u);
    until(t0, 1.5 + kSlack);
    EXPECT_TRUE(near(list->getPosition(), design(0, 444)));
    EXPECT_TRUE(list->isAutoScrolling());
    // Near its right end (1785 - 768 to the left) after 1 s, then back to its
    // left end in 0.5 s.
    until(t0, 2.5 - kSlack);
    // The list can travel 1785 - 768 = 1017. The sample is taken just before the scroll ends, so
    // the check asks for nine tenths of that, an x below about -915.
    EXPECT_LT(list->getInnerContainerPosition().x, -(1785 - 768) * 0.9f);
    until(t0, 3.0 + kSlack);
    EXPECT_NEAR(list->getInnerContainerPosition().x, 0, 0.5);
    (void)from;
}

// ---- three picks --------------------------------------------------------------------------------

TEST_F(R3V2Test, ThreePicksFillTheSelectionThePanelsAndTheFlavouredPictures) {
    enter();
    reachFlavourList();
    R3V2* s = step();
    // This is a marker value, not one of the three flavours picked below, so a write by an
    // unlocked pick would show.
    flavor_no = 3;
    const std::size_t from = mark();
    // The order of the taps decides the slots: 2 goes to slot 1, 7 to slot 2 and 5 to slot 3. This
    // relies on LockManage being false, for with it on 7 and 5 would open the video offer instead
    // of being picked.
    for (int f : {2, 7, 5}) tapFlavour(f);
    EXPECT_EQ(s->pickedCount(), 3);
    EXPECT_EQ(SELECTED_FLAVOUR[1], 2);
    EXPECT_EQ(SELECTED_FLAVOUR[2], 7);
    EXPECT_EQ(SELECTED_FLAVOUR[3], 5);
    // flavor_no is written only for a locked flavour.
    EXPECT_EQ(flavor_no, 3);
    EXPECT_EQ(praise(from).size(), 3u);
    EXPECT_EQ(particles().size(), 3u);
    for (const NodeInfo& p : particles()) EXPECT_EQ(p.z, 20);
    EXPECT_EQ(describe(s->flavourPanel(1)).currentImage, "com_panel_fav_2.png");
    EXPECT_EQ(describe(s->flavourPanel(2)).currentImage, "com_panel_fav_7.png");
    EXPECT_EQ(describe(s->flavourPanel(3)).currentImage, "com_panel_fav_5.png");
    // The panels keep their state in their opacity. Panel 1 ends in another state than panels 2
    // and 3, which are the ones still to be tapped.
    EXPECT_EQ(s->flavourPanel(1)->getOpacity(), R3V2::kPanelUp);
    EXPECT_EQ(s->flavourPanel(2)->getOpacity(), R3V2::kPanelTapUp);
    EXPECT_EQ(s->flavourPanel(3)->getOpacity(), R3V2::kPanelTapUp);
    // The pictures are asked for by pick slot but named by flavour. Slot 2 holds flavour 7, so its
    // third drop mark shows v3_drop_in_bowl7_3.png; slot 3 holds 5, and slot 1 holds 2.
    EXPECT_EQ(describe(s->dropMark(2, 3)).currentImage, "v3_drop_in_bowl7_3.png");
    EXPECT_EQ(describe(s->trayBowlInner(3)).currentImage, "v3_bowl_tray_anim5_1.png");
    EXPECT_EQ(describe(s->plate(1)).currentImage, "com_plate_in_fridge_before_2.png");
    EXPECT_EQ(describe(s->trayScratch(2)).currentImage, "com_ice_scratch_ani_7.png");
    EXPECT_EQ(describe(s->trayCopy(3)).currentImage, "v3_tray_anim5_4.png");
    for (int f : {2, 7, 5}) EXPECT_FALSE(s->flavourList().button(f)->isEnabled()) << f;
    EXPECT_FALSE(flavourList()->isEnabled());

    // The list leaves after 1 s, and 0.5 s later stage 5 with a tap hint at panel 2.
    const double t0 = driver.time();
    const std::size_t leave = mark();
    until(t0, 1.0 + kSlack);
    EXPECT_EQ(plays("exit_sfx.mp3", leave).size(), 1u);
    until(t0, 1.5 + kSlack);
    EXPECT_NEAR(flavourList()->getPositionX(), design(-820, 0).x, 0.01);
    // The list is already out at 1.5 s while the stage is still the spoon's. It changes at 2.0 s,
    // so the list leaving and the stage starting are two separate steps.
    EXPECT_EQ(s->stage(), R3V2::kSpoonStage);
    until(t0, 2.0 + kSlack);
    EXPECT_EQ(s->stage(), R3V2::kPanel2Stage);
    EXPECT_EQ(plays("entry_sfx.mp3", leave).size(), 1u);
    waitForHint(0.3);
    driver.advance(0.3);
    EXPECT_TRUE(near(hand().position, s->flavourPanel(2)->getPosition()));
}

TEST_F(R3V2Test, APickedFlavourCannotBePickedAgainAndAFourthPickIsIgnored) {
    enter();
    reachFlavourList();
    R3V2* s = step();
    tapFlavour(1);
    // The first tap has disabled the button, so this one must neither raise the count nor fill a
    // second slot with flavour 1.
    tapFlavour(1);
    EXPECT_EQ(s->pickedCount(), 1);
    tapFlavour(2);
    tapFlavour(3);
    ASSERT_EQ(s->pickedCount(), 3);
    // Even with the list enabled again, a fourth pick writes nothing.
    s->flavourList().list()->setEnabled(true);
    // Slot 0 lies outside the three pick slots 1 to 3. It is cleared so that a fourth pick written
    // there would be noticed, while the check on slot 3 catches one that overwrites the last pick.
    SELECTED_FLAVOUR[0] = 0;
    driver.tap(centre(s->flavourList().button(4)));
    EXPECT_EQ(s->pickedCount(), 3);
    EXPECT_EQ(SELECTED_FLAVOUR[0], 0);
    EXPECT_EQ(SELECTED_FLAVOUR[3], 3);
}

// ---- badges ---------------------------------------------------------------------------------------

struct BadgeCase {
    const char* what;
    // With this off no flavour is locked. Cups 3 to 8 are locked either way, unless unlocked for
    // the run.
    bool lockManage;
    std::vector<int> storedFlavours;  // "R3V2_flavor_key_%d" = 1
    std::vector<int> runFlavours;     // flav_Btn_Check
    std::vector<int> runCups;         // Cup_Btn_Check
    // The expected numbers must be in rising order, since they are compared with lists gathered
    // from 1 to 8.
    std::vector<int> lockedFlavours;
    std::vector<int> lockedCups;
};
// GoogleTest finds this by argument type and prints the case's text in its messages instead of the
// raw bytes. It has to stay in the same namespace as BadgeCase.
void PrintTo(const BadgeCase& c, std::ostream* os) { *os << c.what; }
class R3V2Badges : public R3V2Test, public ::testing::WithParamInterface<BadgeCase> {};

// All switches and keys are set before the step is entered, so that its lists are built with them
// in place.
TEST_P(R3V2Badges, FollowLockManageTheStoredKeysAndTheRunUnlocks) {
    const BadgeCase& c = GetParam();
    LockManage = c.lockManage;
    for (int f : c.storedFlavours) eng::UserDefault::getInstance()->setIntegerForKey(step::name("R3V2_flavor_key_%d", f), 1);
    for (int f : c.runFlavours) flav_Btn_Check[f] = true;
    for (int k : c.runCups) Cup_Btn_Check[k] = true;
    enter();
    R3V2* s = step();
    std::vector<int> flavours, cups;
    for (int i = 1; i <= 8; ++i) {
        // Both lists share one set of locks. Each list's lockIndex() turns its own number from 1
        // to 8 into the index in that set, so flavour 4 and cup 4 do not get mixed up.
        if (s->locks().isLocked(s->flavourList().lockIndex(i))) flavours.push_back(i);
        if (s->locks().isLocked(s->cupList().lockIndex(i))) cups.push_back(i);
    }
    EXPECT_EQ(flavours, c.lockedFlavours);
    EXPECT_EQ(cups, c.lockedCups);
    // The badge is expected at 0.6 in each case, including the two in which flavour 4 is not
    // locked.
    const NodeInfo badge = describe(s->locks().badge(s->flavourList().lockIndex(4)));
    EXPECT_FLOAT_EQ(badge.scaleX, 0.6f);
}

// In the third case flavours 4 to 8 would be locked; stored 5 and run 7 drop out and leave 4, 6
// and 8, while stored 2 changes nothing because 2 is not locked to begin with. Cups 3 to 8 lose
// run cup 4. Tests are named by index because the texts contain spaces and colons, which test
// names cannot have.
INSTANTIATE_TEST_SUITE_P(
    Cases, R3V2Badges,
    ::testing::Values(
        BadgeCase{"no video yet: cups only", false, {}, {}, {}, {}, {3, 4, 5, 6, 7, 8}},
        BadgeCase{"a video loaded", true, {}, {}, {}, {4, 5, 6, 7, 8}, {3, 4, 5, 6, 7, 8}},
        BadgeCase{"stored and run unlocks", true, {5, 2}, {7}, {4}, {4, 6, 8}, {3, 5, 6, 7, 8}},
        BadgeCase{"stored flavours without a video", false, {5}, {}, {8}, {}, {3, 4, 5, 6, 7}}),
    [](const ::testing::TestParamInfo<BadgeCase>& info) { return "Case" + std::to_string(info.index); });

// ---- the video offer -----------------------------------------------------------------------------

class R3V2Offer : public R3V2Test {
protected:
    void SetUp() override {
        R3V2Test::SetUp();
        // This must come after the base set-up and before entering, so that flavours 4 to 8 are
        // locked when the list is reached.
        LockManage = true;
        enter();
        reachFlavourList();
    }
    void waitForCard() {
        // The offer counts as open from the tap on, but its buttons are used only once it is
        // accepting answers. The wait gives up after 5 s.
        waitFor([this] { return step()->videoOffer().accepting(); }, 5, "offer card");
    }
    void answer(bool yes) {
        R3V2* s = step();
        driver.tap(centre(yes ? s->videoOffer().yesButton() : s->videoOffer().noButton()));
    }
};

TEST_F(R3V2Offer, ALockedFlavourOpensTheOfferAndYesUnlocksItForTheRun) {
    R3V2* s = step();
    flavor_no = 1;
    const std::size_t from = mark();
    tapFlavour(6);
    EXPECT_EQ(flavor_no, 6);
    EXPECT_EQ(s->pickedCount(), 0);
    EXPECT_TRUE(s->videoOffer().isOpen());
    EXPECT_FALSE(flavourList()->isEnabled());
    EXPECT_TRUE(praise(from).empty());
    waitForCard();
    answer(true);
    EXPECT_EQ(javaFrom(from).back(), "RewardVideoAD");
    // Saying yes asks for the video and makes the step the one to be told of the reward.
    EXPECT_EQ(pelvranothRewardListener, static_cast<PelvranothRewardListener*>(s));
    driver.advance(0.7 + kSlack);
    EXPECT_FALSE(s->videoOffer().isOpen());
    // The unlock for the run follows from the yes alone: no "earned" event has been sent here.
    // Storing the key is left to the reward.
    EXPECT_TRUE(flav_Btn_Check[6]);
    EXPECT_FALSE(s->locks().isLocked(s->flavourList().lockIndex(6)));
    EXPECT_TRUE(flavourList()->isEnabled());
    // Only the flavour list: the cup list stays as it was.
    EXPECT_TRUE(cupList()->isEnabled());
    // Now a pick like any other.
    tapFlavour(6);
    EXPECT_EQ(s->pickedCount(), 1);
    EXPECT_EQ(SELECTED_FLAVOUR[1], 6);
}

TEST_F(R3V2Offer, NoEnablesBothListsAndLeavesTheFlavourLocked) {
    R3V2* s = step();
    // Disabled by hand first, so that finding it enabled later proves that a no turns on both
    // lists. A yes to a flavour is expected to touch the flavour list alone.
    cupList()->setEnabled(false);
    tapFlavour(4);
    waitForCard();
    answer(false);
    driver.advance(0.7 + kSlack);
    EXPECT_FALSE(s->videoOffer().isOpen());
    EXPECT_TRUE(s->locks().isLocked(s->flavourList().lockIndex(4)));
    EXPECT_FALSE(flav_Btn_Check[4]);
    EXPECT_TRUE(flavourList()->isEnabled());
    EXPECT_TRUE(cupList()->isEnabled());
    // A refusal does not clear the pending number, which is why the reward cannot rely on
    // flavor_no.
    EXPECT_EQ(flavor_no, 4);
    tapFlavour(4);
    EXPECT_EQ(s->pickedCount(), 0);
    EXPECT_TRUE(s->videoOffer().isOpen());
}

// Flavour 5 is accepted and flavour 8 asked for and refused before the reward comes, so flavor_no
// is 8 by then. The key must still be written for 5, which means the accepted flavour is kept
// apart from the pending one.
TEST_F(R3V2Offer, TheRewardStoresTheAcceptedFlavourWhateverIsPendingLater) {
    R3V2* s = step();
    tapFlavour(5);
    waitForCard();
    answer(true);
    driver.advance(0.7 + kSlack);
    // A later locked tap, refused, makes flavour 8 the pending one.
    tapFlavour(8);
    waitForCard();
    answer(false);
    driver.advance(0.7 + kSlack);
    ASSERT_EQ(flavor_no, 8);
    const std::size_t from = mark();
    ASSERT_TRUE(driver.javaEvent("earned"));
    driver.tick();
    const auto keys = stored("R3V2_flavor_key_5", from);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].intValue, 1);
    EXPECT_TRUE(stored("R3V2_flavor_key_8", from).empty());
    EXPECT_TRUE(s->locks().isLocked(s->flavourList().lockIndex(8)));
    // The listener is dropped once the reward has been handled, so a later reward does not reach
    // this step again.
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    const std::vector<std::string> calls = javaFrom(from);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "showIconAd");
}

TEST_F(R3V2Offer, ThreePicksWithALockedOneThroughTheOffer) {
    R3V2* s = step();
    tapFlavour(1);
    // This tap only opens the offer and takes no slot. Flavour 7 needs a second tap after the yes,
    // and that one fills slot 2.
    tapFlavour(7);
    waitForCard();
    answer(true);
    driver.advance(0.7 + kSlack);
    tapFlavour(7);
    tapFlavour(2);
    EXPECT_EQ(s->pickedCount(), 3);
    EXPECT_EQ((std::vector<int>{SELECTED_FLAVOUR[1], SELECTED_FLAVOUR[2], SELECTED_FLAVOUR[3]}),
              (std::vector<int>{1, 7, 2}));
    // Flavour 2 was picked last but is not locked, so the number of the last locked flavour tapped
    // stays.
    EXPECT_EQ(flavor_no, 7);
}

}  // namespace
