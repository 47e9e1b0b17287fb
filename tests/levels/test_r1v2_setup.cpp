// R1V2's set-up as the router builds it for route 6: the ad calls, the
// backdrop of level 1 or of level 4's detour, the bowl and the machine
// sliding in, the first hint, the parked nodes, the cup list and its badges.
#include <gtest/gtest.h>

#include "engine/Settings.h"
#include "frame/Pelvranoth.h"
#include "tests/levels/test_r1v2_support.h"

namespace {

using steptest::NodeInfo;
using steptest::R1V2Test;

// It adds nothing to its base: the test needs only an object whose address is not null, so that a
// null pointer after set-up shows the registration was dropped.
struct SomeListener : PelvranothRewardListener {};

// The listener is registered before enter(), because set-up runs inside enter() and must find
// something to drop.
TEST_F(R1V2Test, SetUpMakesItsAdCallsInOrderAndDropsTheListener) {
    SomeListener other;
    Pelvranoth::setPelvranothRewardListener(&other);
    enter();
    ASSERT_NE(step(), nullptr);
    // The whole vectors are compared, so an extra, missing or swapped call fails as well as a
    // wrong one.
    const std::vector<std::string> expected{"showIconAd", "bannerAdTop", "rectangleBannerHide", "bannerHeight"};
    EXPECT_EQ(javaFrom(), expected);
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    // hideIconAd sends the empty rectangle.
    const auto icon = java().callsTo("showIconAd");
    // Asserted rather than expected, since icon[0] is read next and an empty vector has no such
    // element.
    ASSERT_EQ(icon.size(), 1u);
    EXPECT_EQ(icon[0].args, (std::vector<long long>{0, 1024, 0, 0}));
    EXPECT_EQ(LEVEL, 1);
}

// One value of SET_FOURTH_VIEW_PART and the backdrop it must give: street true for the R1_bg
// images, false for view.json with the front table.
struct BackdropCase {
    int fourthViewPart;
    bool street;
};
class R1V2Backdrop : public R1V2Test, public ::testing::WithParamInterface<BackdropCase> {};

TEST_P(R1V2Backdrop, StreetForLevelOneParkForLevelFoursDetour) {
    // Must be written before enter(), as set-up picks the backdrop from it and is not run again.
    SET_FOURTH_VIEW_PART = GetParam().fourthViewPart;
    enter();
    const bool street = GetParam().street;
    // Comparing presence with the flag checks both ways at once. With {2, false} the two R1_bg
    // images must be absent and view.json and the table present, so a scene holding both backdrops
    // fails too.
    EXPECT_EQ(!all("R1_bg_bck.png").empty(), street);
    EXPECT_EQ(!all("R1_bg_frnt.png").empty(), street);
    EXPECT_EQ(!all("view.json").empty(), !street);
    EXPECT_EQ(!all("v3_front_table.png").empty(), !street);
    if (street) {
        EXPECT_FLOAT_EQ(one("R1_bg_bck.png").scaleY, 1.3f);
        EXPECT_FLOAT_EQ(one("R1_bg_middle.png").scaleY, 1.3f);
        EXPECT_FLOAT_EQ(one("R1_bg_frnt.png").scaleY, 1.18f);
    } else {
        EXPECT_FLOAT_EQ(one("view.json").scaleY, 1.3f);
        const NodeInfo table = one("v3_front_table.png");
        EXPECT_FLOAT_EQ(table.scaleY, 1.18f);
        EXPECT_TRUE(near(table.position, design(384, 200)));
    }
    // Checked outside the branches, because the layer's own vertical scale does not depend on the
    // backdrop.
    EXPECT_FLOAT_EQ(step()->getScaleY(), 0.85f);
}

// Only 2 gives the park. The value 3 is there to show that the choice is not made by "greater than
// 1".
INSTANTIATE_TEST_SUITE_P(Variants, R1V2Backdrop,
                         ::testing::Values(BackdropCase{1, true}, BackdropCase{2, false}, BackdropCase{3, true}));

TEST_F(R1V2Test, BowlAndMachineSlideInThenTheFirstHintShows) {
    enter();
    R1V2* s = step();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(near(s->bowlBack()->getPosition(), design(-500, 289)));
    EXPECT_TRUE(near(s->machineBack()->getPosition(), design(1100, 313)));
    // kSlack is 3/60 = 0.05 s, so no entry sound may have played at 0.45 s and both must have by
    // 0.55 s. This brackets the start without tying the test to an exact frame.
    until(entered, 0.5 - kSlack);
    EXPECT_TRUE(plays("entry_sfx.mp3").empty());
    until(entered, 0.5 + kSlack);
    EXPECT_EQ(plays("entry_sfx.mp3").size(), 2u);
    until(entered, 1.0 + kSlack);
    EXPECT_TRUE(near(s->bowlBack()->getPosition(), design(200, 289)));
    EXPECT_TRUE(near(s->machineBack()->getPosition(), design(563, 313)));
    // The first hint: 1 s after set-up, shown after the 0.1 s hint delay,
    // a drag from the bowl to the machine's target.
    EXPECT_FALSE(hintShown());
    // The value returned counts from this call, which is already 1.05 s after entering, so the
    // check below measures from entered instead and accepts 1.05 to 1.15 s.
    const double waited = waitForHint();
    EXPECT_NEAR(driver.time() - entered, 1.1, kSlack);
    (void)waited;
    const NodeInfo h = hand();
    // The tolerance of 8 units allows the hand to be a little off the bowl's centre when it is
    // first seen.
    EXPECT_TRUE(near(h.position, design(200, 289), 8.0f)) << h.position.x << "," << h.position.y;
    // hand() skips parked entries of hands(), so counting hands() itself also rules out a second
    // hand waiting out of sight.
    EXPECT_EQ(hands().size(), 1u);
}

TEST_F(R1V2Test, TheBowlCannotBePickedWhileItSlidesIn) {
    enter();
    R1V2* s = step();
    // 0.7 s falls between the entry sounds near 0.5 s and the arrival near 1.0 s, so the bowl is
    // still under way.
    until(entered, 0.7);
    // Marked before the drag, so that only sounds the drag itself causes are looked at.
    const std::size_t from = mark();
    // The drag starts at the bowl's centre of this moment and ends on the right target, so only
    // the running slide can be the reason it is refused.
    quickDrag(centre(s->bowlBack()), centre(s->hitA()));
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_FALSE(s->stages().done(R1V2::kBowlStage));
    until(entered, 1.1);
    // The slide must still end in its usual place: a drag that had caught the bowl would have
    // moved it elsewhere.
    EXPECT_TRUE(near(s->bowlBack()->getPosition(), design(200, 289)));
}

// Everything is read straight after enter(), before any entrance starts. A node waits beside the
// 768-wide view, at scale 0, invisible or at opacity 0, and each is checked for the way it uses.
TEST_F(R1V2Test, LaterNodesWaitOffScreenOrHidden) {
    enter();
    R1V2* s = step();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(near(s->fridge()->getPosition(), design(1200, 391)));
    EXPECT_TRUE(near(s->tray()->getPosition(), design(-400, 237)));
    EXPECT_TRUE(near(s->spoon()->getPosition(), design(1000, 580)));
    EXPECT_FLOAT_EQ(s->spoon()->getRotation(), -50);
    EXPECT_TRUE(near(s->scoopPanel()->getPosition(), design(1100, 207)));
    EXPECT_TRUE(near(s->scoop()->getPosition(), design(1100, 208)));
    EXPECT_TRUE(near(s->gauge().back->getPosition(), design(1300, 750)));
    EXPECT_FLOAT_EQ(s->gauge().bar->getPercentage(), 0);
    EXPECT_FLOAT_EQ(s->gauge().star->getScaleX(), 0);
    EXPECT_FLOAT_EQ(s->firstPopup()->getScaleX(), 0);
    EXPECT_FLOAT_EQ(s->popupClose()->getScaleX(), 0);
    EXPECT_FALSE(s->cupBack()->isVisible());
    EXPECT_FALSE(s->cupFront()->isVisible());
    EXPECT_FALSE(s->ball()->isVisible());
    EXPECT_FALSE(s->trayInFridge()->isVisible());
    // The closing 3 is the flavour in force when a test chooses none; with flavor_no at 6 the same
    // sprite takes the file ending in 6.
    EXPECT_EQ(s->trayInFridge()->getImageFile(), "com_plate_in_fridge_before_3.png");
    EXPECT_FLOAT_EQ(s->machineCream()->getScaleX(), 0);
    for (int k = 1; k <= R1V2::kMoundCount; ++k) EXPECT_FALSE(s->mound(k)->isVisible()) << k;
    // Opacity and the visible flag are separate on a node, so isVisible() could not show that
    // these are hidden.
    EXPECT_EQ(s->fullTray()->getOpacity(), 0);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(s->scoopHole(k)->getOpacity(), 0) << k;
    EXPECT_EQ(s->scratch()->getOpacity(), 0);
    // The hit areas sit behind the backdrop.
    for (eng::Sprite* hit : {s->hitA(), s->hitB(), s->hitC(), s->hitD()}) EXPECT_EQ(hit->getLocalZOrder(), -100);
    EXPECT_TRUE(near(s->hitD()->getPosition(), design(639, 401)));
    // Top bar: Next far right, never on screen; more-games parked for good.
    const NodeInfo next = one("UI_Next.png");
    EXPECT_TRUE(near(next.position, design(1100, 750)));
    EXPECT_EQ(next.z, 5);
    EXPECT_TRUE(near(one("UI_MoreGames.png").position, eng::Vec2(100000, 100000)));
}

TEST_F(R1V2Test, FlavourImagesFollowTheFlavourChosen) {
    // Set before enter(), since the images are chosen in set-up. A value other than the usual 3
    // makes a fixed file name fail.
    flavor_no = 6;
    enter();
    R1V2* s = step();
    EXPECT_EQ(s->machineCream()->getImageFile(), "com_fav_6_mix_1.png");
    EXPECT_EQ(s->batter()->getImageFile(), "com_fav_6_in_1.png");
    EXPECT_EQ(s->mound(1)->getImageFile(), "R1V1_trim_sp_in_fav_6.png");
    EXPECT_EQ(s->fullTray()->getImageFile(), "R1V1_tray_full_fav_6.png");
    EXPECT_EQ(s->scoopHole(2)->getImageFile(), "com_fav_6_hole.png");
    EXPECT_EQ(s->scratch()->getImageFile(), "com_ice_scratch_ani_6.png");
    EXPECT_EQ(s->spoonful()->getImageFile(), "R1V1_spoon_in_fav_6.png");
    EXPECT_EQ(s->ball()->getImageFile(), "R1V2_F6inC_1.png");
    EXPECT_EQ(s->trayInFridge()->getImageFile(), "com_plate_in_fridge_before_6.png");
}

TEST_F(R1V2Test, CupListWaitsFarRightAndEnabled) {
    enter();
    eng::ui::ScrollView* list = cupList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(near(list->getPosition(), design(10000, 440)));
    // The list is enabled from the start, so its distance from the view is what keeps the cups out
    // of reach until it comes in.
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->getDirection(), eng::ui::ScrollView::Direction::HORIZONTAL);
    EXPECT_TRUE(list->isBounceEnabled());
    EXPECT_FALSE(list->isScrollBarEnabled());
    EXPECT_EQ(list->getContentSize(), eng::Size(768, 150));
    // Eight places of 250 units make 2000, of which the view shows 768 at a time.
    EXPECT_EQ(list->getInnerContainerSize(), eng::Size(2000, 150));
    for (int n = 1; n <= R1V2::kCupCount; ++n) {
        eng::ui::Button* b = step()->cupList().button(n);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getNormalFile(), step::name("R1V1_cup_panel_%i.png", n));
        // Each cup sits in the middle of its 250-unit place: cup 1 at 125, cup 2 at 375, and the
        // eighth at 1875, 125 short of the container's end.
        EXPECT_TRUE(near(b->getPosition(), eng::Vec2(125 + 250 * (n - 1), 75)));
    }
}

// ---- badges ------------------------------------------------------------------------------

struct BadgeCase {
    // Printed when a check fails. The generated test names are only "Case" and an index, as
    // GoogleTest allows no spaces or colons in a name.
    const char* what;
    bool lockManage;
    int storedCup;     // a stored key for this cup (0: none)
    // 1 unlocks the cup; the cases use 2 as a value that does not.
    int storedValue;
    int runUnlocked;   // R1Cup_Btn_Check set for this cup (0: none)
    // The cups whose badge must be visible; for the others it must be hidden.
    std::vector<int> locked;
};
class R1V2Badges : public R1V2Test, public ::testing::WithParamInterface<BadgeCase> {};

// The three sources of the rule (LockManage, the stored key and the run's flag) are all written
// before enter(), because the badges are read straight after set-up.
TEST_P(R1V2Badges, FollowTheBadgeRule) {
    const BadgeCase& c = GetParam();
    LockManage = c.lockManage;
    if (c.storedCup) eng::UserDefault::getInstance()->setIntegerForKey(step::name("R1V2_cup_key_%d", c.storedCup), c.storedValue);
    if (c.runUnlocked) R1Cup_Btn_Check[c.runUnlocked] = true;
    enter();
    for (int n = 1; n <= R1V2::kCupCount; ++n) {
        eng::ui::Button* b = step()->cupList().button(n);
        ASSERT_NE(b, nullptr);
        // Each button must hold exactly one badge, whether its cup is locked or free: a free cup's
        // badge is hidden, not left out.
        const auto badges = eng::host::findByImage(b, "videoadbtn.png");
        ASSERT_EQ(badges.size(), 1u);
        const bool locked = std::find(c.locked.begin(), c.locked.end(), n) != c.locked.end();
        EXPECT_EQ(badges[0].visible, locked) << c.what << ": cup " << n;
        // 8 units left of the button's centre, scale 0.6.
        EXPECT_TRUE(near(badges[0].position, eng::Vec2(b->getContentSize().width / 2 - 8, b->getContentSize().height / 2)));
        EXPECT_FLOAT_EQ(badges[0].scaleX, 0.6f);
    }
}

// The first case stores 2 for cup 4 and still expects no badge, so LockManage false overrides the
// store. The third and fourth differ only in the stored value: 1 takes cup 4 off the locked list,
// 2 keeps it there. The last frees cup 7 by the run's flag alone.
INSTANTIATE_TEST_SUITE_P(
    Rule, R1V2Badges,
    ::testing::Values(BadgeCase{"no video loaded: every cup free", false, 4, 2, 0, {}},
                      BadgeCase{"video loaded: cups 3 to 8 locked", true, 0, 0, 0, {3, 4, 5, 6, 7, 8}},
                      BadgeCase{"stored 1 unlocks for good", true, 4, 1, 0, {3, 5, 6, 7, 8}},
                      BadgeCase{"stored 2 leaves it locked", true, 4, 2, 0, {3, 4, 5, 6, 7, 8}},
                      BadgeCase{"unlocked for the run", true, 0, 0, 7, {3, 4, 5, 6, 8}}),
    [](const ::testing::TestParamInfo<BadgeCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace

// Nodes go onto the layer in the order of the set-up, at z 0 unless said
// otherwise, so that of two at the same z the later one draws on top.
namespace {

TEST_F(R1V2Test, NodesArriveInSetUpOrderAtTheirZ) {
    enter();
    R1V2* s = step();
    ASSERT_NE(s, nullptr);
    // Arrival numbers are compared only between direct children of the layer. A null node or one
    // with another parent gives -1, which fails the comparison below.
    auto arrival = [s](const eng::Node* n) {
        return n && n->getParent() == s ? static_cast<long long>(n->arrival()) : -1LL;
    };
    // A selection in set-up order: mounds 1 and 5 stand for the ends of their run, hit A and hit D
    // for theirs.
    const std::vector<std::pair<const char*, const eng::Node*>> order{
        {"carrier", s->carrierNode()},  {"cup list", s->cupList().list()}, {"popup", s->firstPopup()},
        {"fridge", s->fridge()},        {"machine", s->machineBack()},     {"bowl", s->bowlBack()},
        {"tray", s->tray()},            {"mound 1", s->mound(1)},          {"mound 5", s->mound(5)},
        {"spoon", s->spoon()},          {"cup back", s->cupBack()},        {"cup front", s->cupFront()},
        {"scoop panel", s->scoopPanel()}, {"scoop", s->scoop()},           {"hit A", s->hitA()},
        {"hit D", s->hitD()},           {"gauge", s->gauge().back}};
    // Equal to the lambda's failure value, so even the first entry must be a real child of the
    // layer to come out greater.
    long long last = -1;
    for (const auto& [what, node] : order) {
        const long long at = arrival(node);
        EXPECT_GT(at, last) << what << " comes after the node before it";
        last = at;
    }
    // Local z ranks siblings only, and arrival settles ties. The cup front at 1 draws over the cup
    // back at 0, and the scoop panel, also at 1 but added later, draws over the cup front.
    const std::vector<std::pair<const char*, std::pair<const eng::Node*, int>>> zs{
        {"popup", {s->firstPopup(), 0}},   {"fridge", {s->fridge(), 0}},       {"machine", {s->machineBack(), 0}},
        {"bowl", {s->bowlBack(), 0}},      {"tray", {s->tray(), 0}},           {"mound", {s->mound(3), 0}},
        {"spoon", {s->spoon(), 0}},        {"cup back", {s->cupBack(), 0}},    {"cup front", {s->cupFront(), 1}},
        {"scoop panel", {s->scoopPanel(), 1}}, {"scoop", {s->scoop(), 2}},     {"gauge", {s->gauge().back, 0}},
        {"tray in fridge", {s->trayInFridge(), 10}}, {"knob", {s->knob(), 0}}};
    for (const auto& [what, nz] : zs) {
        ASSERT_NE(nz.first, nullptr) << what;
        EXPECT_EQ(nz.first->getLocalZOrder(), nz.second) << what;
    }
    // Inside the machine: cream, front, then the switch on top.
    const auto& inMachine = s->machineBack()->getChildren();
    // Asserted because fixed indices follow. The front piece is not compared itself; its place is
    // what remains between the cream and the switch.
    ASSERT_EQ(inMachine.size(), 3u);
    EXPECT_EQ(inMachine[0], s->machineCream());
    EXPECT_EQ(inMachine[2], s->machineSwitch());
}

}  // namespace
