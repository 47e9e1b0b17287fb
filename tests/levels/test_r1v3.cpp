// Level 1's decoration step (R1V3) through the driver: its set-up ad calls,
// the cup and its draw order, the scrolling list of six category buttons with
// its entrance, the side panels and item lists, and what a choice puts on the
// cup.
#include "frame/Pelvranoth.h"
#include "levels/common/StepHelpers.h"
#include "levels/level12/R1V3.h"
#include "test_decoration_support.h"

namespace decotest {
namespace {

using step::name;

// The accessors look the scene up afresh at each call and do not test it for null, so categories()
// may be used only once enter() has brought the scene up.
class R1V3Test : public DecorationTest {
protected:
    double enter() { return enterRoute(11, "R1V3"); }
    R1V3* scene() const { return layer<R1V3>(); }
    eng::ui::ScrollView* categories() const { return scene()->categoryList().list(); }
};

// Empty like its counterpart in the R1V2 tests, but here the same address must still be registered
// after set-up.
struct KeptListener : PelvranothRewardListener {};

TEST_F(R1V3Test, SetUpHidesTheIconAdAndShowsTheTopBanner) {
    KeptListener other;
    Pelvranoth::setPelvranothRewardListener(&other);
    // Given before enter(), because the height is asked for during set-up. An odd number shows the
    // integer half: 91 / 2 is 45, so the buttons stand at y 925, where a fractional half would
    // give 924.5.
    java().setAnswer("bannerHeight", "91");
    enter();
    std::vector<std::string> calls;
    std::vector<long long> iconArgs;
    for (const Event& e : events()) {
        // Other kinds of event, such as sounds, are recorded in the same stream and would upset
        // the comparison of call names.
        if (e.kind != EventKind::Java) continue;
        calls.push_back(e.name);
        if (e.name == "showIconAd") iconArgs = e.args;
    }
    // hideIconAd sends the empty rectangle; then the banner and its height
    // for the top bar. The rectangle banner and the listener are left alone.
    EXPECT_EQ(calls, (std::vector<std::string>{"showIconAd", "bannerAdTop", "bannerHeight", "bannerHeight",
                                               "bannerHeight", "bannerHeight"}))
        << "(the banner height is asked once, then once a button when it is not 0)";
    EXPECT_EQ(iconArgs, (std::vector<long long>{0, 1024, 0, 0}));
    EXPECT_EQ(pelvranothRewardListener, &other);
    // The listener is a local object, so it must be taken off before the test returns, or the
    // global pointer would outlive it and reach into later tests.
    Pelvranoth::removePelvranothRewardListener();
    // The three buttons moved down by half the height (integer half).
    EXPECT_EQ(scene()->topBar().levelButton()->getPosition(), eng::Vec2(70, 970 - 45));
    EXPECT_EQ(scene()->topBar().nextButton()->getPosition(), eng::Vec2(700, 970 - 45));
}

TEST_F(R1V3Test, CupIsBuiltFromTheFlavourAndCupOfTheFreezingStep) {
    // Flavour 5 and cup 7 differ from the 3 and 1 that appear when a test sets neither, so a fixed
    // picture name cannot pass.
    flavor_no = 5;
    R1CUP_NO = 7;
    enter();
    eng::Sprite* cup = scene()->cupBack();
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->getImageFile(), "R1UseCupB.png");
    EXPECT_EQ(cup->getParent(), scene());
    EXPECT_EQ(cup->getPosition(), eng::Vec2(420, 335));
    EXPECT_EQ(cup->getScaleX(), SCALE_RATIO);
    // Children are placed in the cup's own units, so half its content size is its middle whatever
    // scale the cup has on the layer.
    const eng::Vec2 centre(cup->getContentSize().width / 2, cup->getContentSize().height / 2);
    std::vector<std::string> images;
    for (eng::Node* child : cup->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        ASSERT_NE(sprite, nullptr);
        images.push_back(sprite->getImageFile());
        EXPECT_EQ(child->getPosition(), centre);
        // With every child at z 0, the order of the children alone decides which is drawn on top,
        // which is why the list of images below is compared in order.
        EXPECT_EQ(child->getLocalZOrder(), 0);
        EXPECT_EQ(child->getScaleX(), 1.0f);
    }
    // Nine sprites are there before any choice, as many as after six choices in the next test, so
    // choosing an item adds no child and cannot disturb the draw order.
    EXPECT_EQ(images, (std::vector<std::string>{"R1V2_F5inC_3.png", "", "", "", "", "", "R1UseCup_7.png", "",
                                                "R1UseCupT.png"}));
}

// Choices in every category, in the cup's draw order: category 1 lies just
// above the balls, then 3, 4, 2 and 5 below the cup front, and 0 between the
// cup front and the cup top. Each picture stands 27 above the cup's centre.
TEST_F(R1V3Test, DecorationsTakeTheirPlaceInTheCupsDrawOrder) {
    enter();
    // Indexed by category: category 0 takes item 2, category 1 item 4, and so on. The numbers vary
    // so that most mix-ups between categories show.
    const int items[6] = {2, 4, 1, 5, 3, 2};
    // Items 3 to 5 are the ones that carry a video badge, and three of the choices are among them.
    // With LockManage false a tap chooses them at once.
    LockManage = false;
    for (int c = 0; c < 6; ++c) {
        openPanel(c);
        ASSERT_TRUE(tapItem(c, items[c])) << c;
        driver.advance(0.55);
        EXPECT_EQ(R1DECO_NO[c], items[c]);
    }
    eng::Sprite* cup = scene()->cupBack();
    // Worked out from the cup's size rather than written as a number, so it holds for any picture
    // size; the 27 is in the cup's units, too.
    const eng::Vec2 raised(cup->getContentSize().width / 2, cup->getContentSize().height / 2 + 27);
    std::vector<std::string> images;
    for (eng::Node* child : cup->getChildren()) images.push_back(static_cast<eng::Sprite*>(child)->getImageFile());
    // The first number in a name is the category and the second the item, so items[1] = 4 gives
    // R1D_Use1_4. The taps went from category 0 to 5, yet the pictures lie as 1, 3, 4, 2, 5, 0:
    // the order belongs to the cup and not to the order of choosing.
    EXPECT_EQ(images, (std::vector<std::string>{"R1V2_F3inC_3.png", "R1D_Use1_4.png", "R1D_Use3_5.png",
                                                "R1D_Use4_3.png", "R1D_Use2_1.png", "R1D_Use5_2.png",
                                                "R1UseCup_1.png", "R1D_Use0_2.png", "R1UseCupT.png"}));
    for (int c = 0; c < 6; ++c) {
        auto found = driver.firstByImage(name("R1D_Use%d_%d.png", c, items[c]));
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->position, raised);
    }
}

TEST_F(R1V3Test, CategoryListHoldsSixButtonsAndJumpsToItsRightEnd) {
    enter();
    eng::ui::ScrollView* list = categories();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getDirection(), eng::ui::ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(list->getContentSize(), eng::Size(768, 357));
    EXPECT_EQ(list->getInnerContainerSize(), eng::Size(1080, 357));
    EXPECT_TRUE(list->isBounceEnabled());
    EXPECT_EQ(list->getParent(), scene());
    // The list waits below the screen, so its jump to the right end is over before it comes into
    // view.
    EXPECT_EQ(list->getPosition(), eng::Vec2(0, -500));
    // The container's x runs from 0 at the left end to 768 - 1080 = -312 at the right end, which
    // is where it must start.
    EXPECT_EQ(list->getInnerContainerPosition().x, 768.0f - 1080.0f);
    const char* images[6] = {"S_MBtn1.png", "SP_Btn1.png", "SP_Btn2.png", "SP_Btn3.png", "SP_Btn4.png", "SP_Btn5.png"};
    for (int c = 0; c < 6; ++c) {
        eng::ui::Button* button = scene()->categoryList().button(c);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getNormalFile(), images[c]);
        // Six places of 180 units fill the 1080: the centres run from 90 to 990, and 178.5 is half
        // the list's height of 357.
        EXPECT_EQ(button->getPosition(), eng::Vec2(90 + 180.0f * c, 178.5f));
        EXPECT_EQ(button->getScaleY(), 0.85f);
    }
}

// The list rises from 0.8 s to 1.5 s and scrolls to its left end from 1.5 s
// to 2.2 s, linearly.
TEST_F(R1V3Test, CategoryListRisesThenScrollsToItsLeftEnd) {
    enter();
    advanceTo(0.75);
    EXPECT_EQ(categories()->getPosition(), eng::Vec2(0, -500));
    advanceTo(1.0);
    // Only that the list has left its waiting place is checked, so the test does not depend on the
    // curve of the rise.
    EXPECT_GT(categories()->getPosition().y, -500.0f);
    advanceTo(1.48);
    EXPECT_EQ(categories()->getInnerContainerPosition().x, -312.0f) << "no scroll before 1.5 s";
    advanceTo(1.5);
    EXPECT_EQ(categories()->getPosition(), eng::Vec2(0, -145));
    advanceTo(1.85);
    // 1.85 s is halfway through the 0.7 s scroll, so half of 312 remains. The list covers about
    // 7.4 units in a frame of 1/60 s, and the tolerance of 8 allows one frame of difference.
    EXPECT_NEAR(categories()->getInnerContainerPosition().x, -156.0f, 8.0f);
    advanceTo(2.2);
    EXPECT_EQ(categories()->getInnerContainerPosition().x, 0.0f);
}

TEST_F(R1V3Test, EntrySoundAtOneSecondAndNextPulseFromOneAndAHalf) {
    enter();
    advanceTo(1.2);
    const auto entries = soundEventsSince(t0, "entry_sfx.mp3");
    // Must hold before entries[0] is read, and also shows that the sound is not played twice.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NEAR(entries[0].time, t0 + 1.0, kSlack);
    eng::Sprite* next = scene()->topBar().nextButton();
    // No banner height is set here, so the button keeps its full 970 and is not lowered as in the
    // ad test.
    EXPECT_EQ(next->getPosition(), eng::Vec2(700, 970));
    EXPECT_EQ(next->getScaleX(), SCALE_RATIO);
    EXPECT_EQ(next->getLocalZOrder(), 2);
    advanceTo(1.6);
    // The pulse starts at 1.5 s, shrinks to 0.9 of the normal scale in 0.1 s and is back 0.1 s
    // later, so 1.6 s and 1.7 s catch its smallest point and its end.
    EXPECT_NEAR(next->getScaleX(), 0.9f * SCALE_RATIO, 1e-4);
    advanceTo(1.7);
    EXPECT_NEAR(next->getScaleX(), SCALE_RATIO, 1e-4);
}

TEST_F(R1V3Test, SidePanelsHoldVerticalListsOfFiveItems) {
    videoLoaded();
    enter();
    ASSERT_EQ(scene()->panels().count(), 6);
    for (int c = 0; c < 6; ++c) {
        // Adds the category number to any failure inside the loop, since the checks themselves do
        // not name it.
        SCOPED_TRACE(c);
        eng::Sprite* panel = scene()->panels().panel(c);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getImageFile(), "SidePanel1.png");
        EXPECT_EQ(panel->getParent(), scene());
        EXPECT_EQ(panel->getPosition(), eng::Vec2(-200, 500));
        eng::ui::ScrollView* list = scene()->panels().list(c);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getParent(), panel);
        EXPECT_EQ(list->getDirection(), eng::ui::ScrollView::Direction::VERTICAL);
        EXPECT_EQ(list->getContentSize(), eng::Size(115, 560));
        // Five places of 110 units make 550, which is less than the view's 560, so all the items
        // fit without scrolling.
        EXPECT_EQ(list->getInnerContainerSize(), eng::Size(115, 550));
        EXPECT_EQ(list->getPosition(), eng::Vec2(0, 17));
        EXPECT_FALSE(list->isBounceEnabled());
        EXPECT_FALSE(list->isScrollBarEnabled());
        for (int i = 1; i <= 5; ++i) {
            eng::ui::Button* button = scene()->panels().button(c, i);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->getNormalFile(), i == 1 ? name("SideP%d_1.png", c) : name("SideP%d_%d.png", c, i));
            // y counts upwards from the bottom of the container, so item 1 is at the top: 550 - 55
            // = 495, and item 5 ends at 55.
            EXPECT_EQ(button->getPosition(), eng::Vec2(57.5f, 495 - 110.0f * (i - 1)));
            if (i >= 3) {
                eng::Sprite* b = badge(c, i);
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(b->getParent(), button);
                EXPECT_EQ(b->getImageFile(), "videoadbtn.png");
                EXPECT_EQ(b->getScaleX(), 0.4f);
                EXPECT_EQ(b->getPosition(),
                          eng::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
            }
        }
    }
}

// Category 5's button lies beyond the view once the list is at its left
// end: the player drags the list, and the drag itself taps nothing.
TEST_F(R1V3Test, LastCategoryIsReachedByDraggingTheList) {
    enter();
    // The entrance scroll ends at 2.2 s; before that the list would still be moving under the
    // finger.
    advanceTo(2.3);
    eng::ui::Button* last = scene()->categoryList().button(5);
    // The button's centre is at 990 in the container, beyond the 768 the view shows when the
    // container is at 0.
    EXPECT_FALSE(categories()->viewRectInWorld().containsPoint(centreOf(last)));
    const double at = driver.time();
    // Button 2 lies within the view, so its height gives a line that crosses the buttons, and the
    // drag really starts and ends over the list.
    const float y = centreOf(scene()->categoryList().button(2)).y;
    // The 500 units of the drag exceed the 312 the list can travel, so it ends at its right end,
    // with button 5 at 990 - 312 = 678.
    driver.drag(eng::Vec2(600, y), eng::Vec2(100, y), 0.3);
    // Leaves time for the list to come to rest before the button's position is read for the tap.
    driver.advance(0.5);
    EXPECT_TRUE(soundsSince(at).empty()) << "a drag over the buttons chooses no category";
    EXPECT_EQ(scene()->openCategory(), -1);
    ASSERT_TRUE(categories()->viewRectInWorld().containsPoint(centreOf(last)));
    ASSERT_TRUE(driver.tap(centreOf(last)));
    EXPECT_EQ(scene()->openCategory(), 5);
    // The category counts as open from the tap itself, but its panel needs time to come in before
    // an item can be tapped. Item 2 carries no badge, so no lock has to be lifted first.
    driver.advance(1.05);
    ASSERT_TRUE(tapItem(5, 2));
    EXPECT_EQ(R1DECO_NO[5], 2);
    EXPECT_TRUE(driver.firstByImage("R1D_Use5_2.png").has_value());
}

// The open category before any tap is -1: category 0 is a real category
// whose first tap brings its panel in.
TEST_F(R1V3Test, CategoryZeroOpensOnItsFirstTap) {
    enter();
    advanceTo(2.3);
    EXPECT_EQ(scene()->openCategory(), -1);
    const double at = driver.time();
    ASSERT_TRUE(tapCategory(0));
    // The whole list is compared: the tap's sound comes first, then the entry sound of the panel
    // coming in, and nothing else.
    EXPECT_EQ(soundsSince(at), (std::vector<std::string>{"Tap Button.mp3", "entry_sfx.mp3"}));
    EXPECT_EQ(scene()->openCategory(), 0);
}

TEST_F(R1V3Test, RouterCreatesTheSceneForRouteEleven) {
    // Any value other than 1 serves: without it, the check below could pass on a value left from
    // before.
    LEVEL = 3;
    enter();
    EXPECT_EQ(LEVEL, 1);
    EXPECT_NE(scene(), nullptr);
    EXPECT_EQ(scene()->getScaleY(), 0.85f);
    for (const char* back : {"R1_bg_bck.png", "R1_bg_middle.png"}) {
        auto piece = driver.firstByImage(back);
        ASSERT_TRUE(piece.has_value()) << back;
        // The same stretch as the street backdrop has in R1V2: 1.3 for the back and middle pieces,
        // 1.18 for the front.
        EXPECT_EQ(piece->scaleY, 1.3f);
    }
    auto front = driver.firstByImage("R1_bg_frnt.png");
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->scaleY, 1.18f);
    auto more = driver.firstByImage("UI_MoreGames.png");
    ASSERT_TRUE(more.has_value());
    EXPECT_EQ(more->position, eng::Vec2(100000, 100000));
}

}  // namespace
}  // namespace decotest
