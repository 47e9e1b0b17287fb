// The rules every decoration step shares (levels 1 and 2, and the five-tab
// steps of levels 3 to 5), played through the driver on each of them: the
// busy windows, the side panels' moves and sounds, a free choice, the badge
// rule, the video offer with Yes and No, the reward storing the item
// accepted, and Next leading to the finale once.
#include <cmath>
#include <functional>

#include "frame/Pelvranoth.h"
#include "levels/level12/R1V3.h"
#include "levels/level12/R2View3.h"
#include "levels/level3/R3V3.h"
#include "levels/level4/R4V3.h"
#include "levels/level5/R5V3.h"
#include "test_decoration_support.h"

namespace decotest {
namespace {

struct SceneCase {
    const char* label;
    int route;
    const char* scene;
    std::vector<int> categories;  // by control slot
    const char* keyPattern;
    bool* runUnlocks;
    int* choices;
    const char* particle;
    // The picture of (category, item) with the game state as it is.
    std::function<std::string(int, int)> picture;
    // The product node the choice particle stands at.
    std::function<eng::Node*(step::DecorationStep*)> product;
    // How long category and item taps are ignored after set-up.
    double entryBusy = 1.5;
    // The back key sets route 17 and pushes the exit popup (level 5's
    // decoration step leaves for the level select instead).
    bool backKeyPopup = true;
    // The Java calls of set-up (without a banner).
    std::vector<std::string> setUpCalls = {"bannerAdTop", "rectangleBannerHide", "bannerHeight"};
};

template <class... A>
std::string fmt(const char* pattern, A... args) {
    return step::name(pattern, args...);
}

const SceneCase kR1V3{
    "R1V3",
    11,
    "R1V3",
    {0, 1, 2, 3, 4, 5},
    "R1V3_ItemBtn_%d_%d",
    DEC_ITEM_VIEW1,
    R1DECO_NO,
    "R1DecoP.plist",
    [](int c, int i) { return fmt("R1D_Use%d_%d.png", c, i); },
    [](step::DecorationStep* d) -> eng::Node* {
        auto* s = dynamic_cast<R1V3*>(d);
        return s ? s->cupBack() : nullptr;
    },
    1.5,
    true,
    {"showIconAd", "bannerAdTop", "bannerHeight"},
};

const SceneCase kR2View3{
    "R2View3",
    12,
    "R2View3",
    {1, 2, 3, 4},
    "R2View3_ItemBtn_%d_%d",
    DEC_ITEM_VIEW2,
    R2DECO_NO,
    "R2DecoP.plist",
    [](int c, int i) { return fmt("R2UC%d_Use%d_%d.png", R2CONE_NO, c, i); },
    [](step::DecorationStep* d) -> eng::Node* {
        auto* s = dynamic_cast<R2View3*>(d);
        return s ? s->coneBack() : nullptr;
    },
};

eng::Node* productRoot(step::DecorationStep* d) { return d ? d->productRoot() : nullptr; }

const SceneCase kR3V3{
    "R3V3",
    13,
    "R3V3",
    {1, 2, 3, 4, 5},
    "R3V3_ItemBtn_%d_%d",
    DEC_ITEM_VIEW3,
    R3DECO_NO,
    "R1DecoP.plist",
    [](int c, int i) { return fmt("v3_dec_cup%d_item%d_%d.png", RM_CUP_NO, c, i); },
    productRoot,
    0.7,
    true,
};

const SceneCase kR4V3{
    "R4V3",
    14,
    "R4V3",
    {1, 2, 3, 4, 5},
    "R4V3_ItemBtn_%d_%d",
    DEC_ITEM_VIEW4,
    R4DECO_NO,
    "R1DecoP.plist",
    [](int c, int i) { return fmt("v4_dec_item%d_%d.png", c, i); },
    productRoot,
    0.7,
    true,
};

const SceneCase kR5V3{
    "R5V3",
    15,
    "R5V3",
    {1, 2, 3, 4, 5},
    "R5V3_ItemBtn_%d_%d",
    DEC_ITEM_VIEW5,
    R5DECO_NO,
    "R1DecoP.plist",
    [](int c, int i) { return fmt("R5D_Use%d_%d.png", c, i); },
    productRoot,
    0.7,
    false,
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.label; }

class DecorationFrame : public DecorationTest, public ::testing::WithParamInterface<SceneCase> {
protected:
    const SceneCase& sc() const { return GetParam(); }
    double enter() { return enterRoute(sc().route, sc().scene); }
    int category(int slot) const { return sc().categories[static_cast<std::size_t>(slot)]; }
    int slots() const { return static_cast<int>(sc().categories.size()); }
    int& choice(int slot) { return sc().choices[category(slot)]; }
    bool& runFlag(int slot, int item) { return sc().runUnlocks[7 * category(slot) + item]; }
    std::string key(int slot, int item) const { return fmt(sc().keyPattern, category(slot), item); }
    eng::Vec2 panelAt(int slot) const { return deco()->panels().panel(slot)->getPosition(); }
    bool tapSoundSince(double t) const { return !soundEventsSince(t, "Tap Button.mp3").empty(); }
};

struct KeptListener : PelvranothRewardListener {};

// ---- set-up -------------------------------------------------------------------------------------

// The banner calls of set-up, then the banner height for the top bar; a
// reward listener registered before is left alone.
TEST_P(DecorationFrame, SetUpCallsTheBannersAndLeavesTheListener) {
    KeptListener other;
    Pelvranoth::setPelvranothRewardListener(&other);
    enter();
    std::vector<std::string> calls;
    for (const Event& e : events())
        if (e.kind == EventKind::Java) calls.push_back(e.name);
    EXPECT_EQ(calls, sc().setUpCalls);
    EXPECT_EQ(pelvranothRewardListener, &other);
    Pelvranoth::removePelvranothRewardListener();
}

// ---- busy windows ------------------------------------------------------------------------------

// Category and item taps are ignored after set-up (1.5 s in levels 1 and 2,
// 0.7 s in levels 3 to 5: the tabs are still below the screen then, and are
// tapped where they stand), 1.0 s after a panel change and 0.5 s after a
// choice; just after each window they act.
TEST_P(DecorationFrame, BusyWindowsIgnoreCategoryAndItemTaps) {
    struct Case {
        const char* what;
        double early, late;  // tap times after the event that set the busy flag
    };
    const Case cases[] = {{"set-up", sc().entryBusy - 0.05, sc().entryBusy + 0.02},
                          {"panel change", 0.95, 1.02},
                          {"choice", 0.45, 0.52}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(sc().choices, sc().choices + 10, 0);
        enter();
        double start = t0;
        if (std::string(c.what) == "panel change") {
            openPanel(0);
            start = driver.time();
            ASSERT_TRUE(tapCategory(1));
            start = driver.time();
        } else if (std::string(c.what) == "choice") {
            openPanel(0);
            ASSERT_TRUE(tapItem(0, 1));
            start = driver.time();
            ASSERT_EQ(choice(0), 1);
        }
        const int targetSlot = std::string(c.what) == "choice" ? 0 : 2;
        while (driver.time() + 1e-9 < start + c.early) driver.tick();
        const double early = driver.time();
        if (std::string(c.what) == "choice") {
            tapItem(0, 2);
            EXPECT_EQ(choice(0), 1) << "an item tap in the busy window chose";
        } else {
            tapCategory(targetSlot);
            EXPECT_FALSE(tapSoundSince(early)) << "a category tap in the busy window acted";
        }
        while (driver.time() + 1e-9 < start + c.late) driver.tick();
        const double late = driver.time();
        if (std::string(c.what) == "choice") {
            tapItem(0, 2);
            EXPECT_EQ(choice(0), 2) << "an item tap after the busy window was ignored";
        } else {
            tapCategory(targetSlot);
            EXPECT_TRUE(tapSoundSince(late)) << "a category tap after the busy window was ignored";
            EXPECT_EQ(deco()->openCategory(), category(targetSlot));
        }
    }
}

// ---- panels -------------------------------------------------------------------------------------------

TEST_P(DecorationFrame, FirstCategoryBringsItsPanelInWithTheEntrySound) {
    enter();
    advanceTo(2.3);
    for (int s = 0; s < slots(); ++s) EXPECT_EQ(panelAt(s), eng::Vec2(-200, 500));
    const double at = driver.time();
    ASSERT_TRUE(tapCategory(1));
    EXPECT_EQ(soundsSince(at), (std::vector<std::string>{"Tap Button.mp3", "entry_sfx.mp3"}));
    driver.advance(0.5);
    EXPECT_EQ(panelAt(1), eng::Vec2(60, 500));
    for (int s = 0; s < slots(); ++s)
        if (s != 1) {
            EXPECT_EQ(panelAt(s), eng::Vec2(-200, 500));
        }
    EXPECT_EQ(deco()->openCategory(), category(1));
}

TEST_P(DecorationFrame, SwitchingSendsThePanelOutAndTheNewOneIn) {
    enter();
    openPanel(0);
    const double at = driver.time();
    ASSERT_TRUE(tapCategory(2));
    EXPECT_EQ(soundsSince(at), (std::vector<std::string>{"Tap Button.mp3", "exit_sfx.mp3"}));
    const eng::Vec2 waiting = panelAt(2);
    while (driver.time() + 1e-9 < at + 0.45) driver.tick();
    EXPECT_EQ(panelAt(2), waiting) << "the new panel waits while the old one leaves";
    while (driver.time() + 1e-9 < at + 0.5 + kDt) driver.tick();
    EXPECT_EQ(panelAt(0), eng::Vec2(-300, 500));
    const auto entries = soundEventsSince(at, "entry_sfx.mp3");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NEAR(entries[0].time, at + 0.5, kSlack);
    while (driver.time() + 1e-9 < at + 1.0 + kDt) driver.tick();
    EXPECT_EQ(panelAt(2), eng::Vec2(60, 500));
    EXPECT_EQ(deco()->openCategory(), category(2));
}

TEST_P(DecorationFrame, TappingTheOpenCategoryDoesNothing) {
    enter();
    openPanel(1);
    const double at = driver.time();
    tapCategory(1);
    EXPECT_TRUE(soundsSince(at).empty());
    EXPECT_EQ(panelAt(1), eng::Vec2(60, 500));
    // The busy flag stayed clear: an item answers at once.
    ASSERT_TRUE(tapItem(1, 2));
    EXPECT_EQ(choice(1), 2);
}

// ---- a free choice --------------------------------------------------------------------------------------

TEST_P(DecorationFrame, FreeItemPutsItsPictureOnTheProductAndDrawsPraise) {
    enter();
    openPanel(1);
    int clips = 0, silent = 0;
    for (int item : {1, 2, 1, 2, 1, 2, 2, 1, 1, 2, 2, 1}) {
        const std::mt19937 before = eng::randomEngine();
        const double at = driver.time();
        ASSERT_TRUE(tapItem(1, item));
        const Praise praise = predictPraise(before, item);
        EXPECT_EQ(choice(1), item);
        EXPECT_TRUE(driver.firstByImage(sc().picture(category(1), item)).has_value());
        std::vector<std::string> expected{"ParticleSound1.mp3"};
        if (praise.clip) expected.push_back(fmt("vac_snd_%d.mp3", praise.number));
        EXPECT_EQ(soundsSince(at), expected);
        for (const Event& e : soundEventsSince(at, "ParticleSound1.mp3")) EXPECT_EQ(e.volume, 1.0f);
        (praise.clip ? clips : silent)++;
        const auto bursts = particles(sc().particle);
        ASSERT_FALSE(bursts.empty());
        eng::Node* product = sc().product(deco());
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(bursts.back()->getPosition(), product->getPosition());
        EXPECT_EQ(bursts.back()->getScaleX(), SCALE_RATIO);
        EXPECT_EQ(bursts.back()->getParent(), deco());
        driver.advance(0.55);
    }
    EXPECT_GT(clips, 0) << "the seed should give both outcomes";
    EXPECT_GT(silent, 0);
    // Only the last choice of the category shows.
    EXPECT_TRUE(driver.firstByImage(sc().picture(category(1), 1)).has_value());
    EXPECT_FALSE(driver.firstByImage(sc().picture(category(1), 2)).has_value());
}

TEST_P(DecorationFrame, PraiseClipIgnoresTheSoundSwitch) {
    MUSIC = 0;
    enter();
    openPanel(0);
    bool heard = false;
    for (int n = 0; n < 20 && !heard; ++n) {
        const double at = driver.time();
        ASSERT_TRUE(tapItem(0, 1 + n % 2));
        for (const Event& e : since(at)) {
            if (e.kind != EventKind::SoundPlay) continue;
            if (e.name == "ParticleSound1.mp3") {
                EXPECT_EQ(e.volume, 0.0f);
            }
            if (e.name.rfind("vac_snd_", 0) == 0) {
                EXPECT_EQ(e.volume, 1.0f);
                heard = true;
            }
        }
        driver.advance(0.55);
    }
    EXPECT_TRUE(heard);
}

// With the sound switched off every effect of the step plays at volume 0:
// the entry sound, the category taps and panel switches, a choice, Yes and
// Next. Only the praise clip keeps volume 1.
TEST_P(DecorationFrame, EffectsFollowTheSoundSwitch) {
    MUSIC = 0;
    videoLoaded();
    enter();
    openPanel(0);
    ASSERT_TRUE(tapCategory(1));
    driver.advance(1.05);
    bool praised = false;
    for (int n = 0; n < 20 && !praised; ++n) {
        const double at = driver.time();
        ASSERT_TRUE(tapItem(1, 1 + n % 2));
        praised = !soundsSince(at).empty() && soundsSince(at).back().rfind("vac_snd_", 0) == 0;
        driver.advance(0.55);
    }
    EXPECT_TRUE(praised) << "the seed should give a praise clip";
    ASSERT_TRUE(tapItem(1, 3));
    driver.advance(0.75);
    ASSERT_TRUE(tapYes());
    driver.advance(0.75);
    const double nextAt = driver.time();
    ASSERT_TRUE(tapNode(deco()->topBar().nextButton()));

    std::vector<std::string> heard;
    for (const Event& e : since(t0)) {
        if (e.kind != EventKind::SoundPlay || e.time + 1e-9 >= nextAt) continue;
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.volume, e.name.rfind("vac_snd_", 0) == 0 ? 1.0f : 0.0f);
        if (std::find(heard.begin(), heard.end(), e.name) == heard.end()) heard.push_back(e.name);
    }
    for (const char* file : {"entry_sfx.mp3", "Tap Button.mp3", "exit_sfx.mp3", "ParticleSound1.mp3", "Other button.mp3"})
        EXPECT_NE(std::find(heard.begin(), heard.end(), file), heard.end()) << file << " was not played";
    const auto clicks = soundEventsSince(nextAt, "Other button.mp3");
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks[0].volume, 0.0f) << "Next's click";
}

// ---- badges ------------------------------------------------------------------------------------------------

TEST_P(DecorationFrame, BadgeRule) {
    struct Case {
        const char* what;
        bool lockManage;
        bool runFlagOn3;   // the item 3's per-run flag
        int storedOn4;     // the value stored under item 4's key (0: none)
        bool expect[6];    // items 1..5 show a badge
    };
    const Case cases[] = {
        {"no video loaded", false, false, 0, {false, false, false, false, false, false}},
        {"video loaded", true, false, 0, {false, false, false, true, true, true}},
        {"unlocked for the run", true, true, 0, {false, false, false, false, true, true}},
        {"stored 1", true, false, 1, {false, false, false, true, false, true}},
        {"stored 2", true, false, 2, {false, false, false, true, true, true}},
        {"no video, everything unlocked", false, true, 1, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockManage = c.lockManage;
        std::fill(sc().runUnlocks, sc().runUnlocks + 49, false);
        for (int s = 0; s < slots(); ++s) {
            runFlag(s, 3) = c.runFlagOn3;
            storeInt(key(s, 4), c.storedOn4);
        }
        enter();
        for (int s = 0; s < slots(); ++s)
            for (int item = 1; item <= 5; ++item) {
                EXPECT_EQ(badgeShows(s, item), c.expect[item]) << "slot " << s << " item " << item;
                if (item <= 2) {
                    EXPECT_EQ(badge(s, item), nullptr) << "items 1 and 2 carry no badge";
                }
            }
    }
}

// A video that loads while the scene runs changes nothing in it.
TEST_P(DecorationFrame, VideoLoadedLaterShowsNoBadge) {
    enter();
    videoLoaded();
    openPanel(0);
    EXPECT_FALSE(badgeShows(0, 3));
    ASSERT_TRUE(tapItem(0, 5));
    EXPECT_EQ(choice(0), 5);
    EXPECT_FALSE(deco()->videoOffer().isOpen());
}

// ---- the video offer -----------------------------------------------------------------------------------------

TEST_P(DecorationFrame, LockedItemOpensTheOfferAndYesUnlocksItForTheRun) {
    videoLoaded();
    enter();
    openPanel(2);
    choice(2) = 0;
    const double at = driver.time();
    ASSERT_TRUE(tapItem(2, 4));
    // Silent, nothing chosen, the offer opening, the lists switched off.
    EXPECT_TRUE(soundsSince(at).empty());
    EXPECT_EQ(choice(2), 0);
    EXPECT_TRUE(deco()->videoOffer().isOpen());
    for (int s = 0; s < slots(); ++s) EXPECT_FALSE(deco()->panels().list(s)->isEnabled());
    if (deco()->categoryList().list()) {
        EXPECT_FALSE(deco()->categoryList().list()->isEnabled());
    }
    // Category taps are swallowed by the offer.
    tapCategory(0);
    EXPECT_EQ(deco()->openCategory(), category(2));

    driver.advance(0.75);  // the card is in
    ASSERT_TRUE(deco()->videoOffer().accepting());
    const double yesAt = driver.time();
    ASSERT_TRUE(tapYes());
    EXPECT_EQ(pelvranothRewardListener, static_cast<PelvranothRewardListener*>(deco()));
    EXPECT_EQ(javaSince(yesAt), std::vector<std::string>{"RewardVideoAD"});
    EXPECT_EQ(soundsSince(yesAt), std::vector<std::string>{"Other button.mp3"});
    while (driver.time() + 1e-9 < yesAt + 0.65) driver.tick();
    EXPECT_TRUE(badgeShows(2, 4)) << "the unlock waits for the offer to close";
    EXPECT_FALSE(runFlag(2, 4));
    while (driver.time() + 1e-9 < yesAt + 0.7 + kDt) driver.tick();
    EXPECT_FALSE(badgeShows(2, 4));
    EXPECT_TRUE(runFlag(2, 4));
    EXPECT_FALSE(deco()->videoOffer().isOpen());
    for (int s = 0; s < slots(); ++s) EXPECT_TRUE(deco()->panels().list(s)->isEnabled());
    if (deco()->categoryList().list()) {
        EXPECT_TRUE(deco()->categoryList().list()->isEnabled());
    }
    // The item is free now, and stays so when the scene comes again.
    ASSERT_TRUE(tapItem(2, 4));
    EXPECT_EQ(choice(2), 4);
    EXPECT_TRUE(storesSince(at).empty()) << "nothing is stored before the reward";
    enter();
    EXPECT_FALSE(badgeShows(2, 4));
    EXPECT_TRUE(badgeShows(2, 3));
}

TEST_P(DecorationFrame, NoLeavesTheItemLocked) {
    videoLoaded();
    enter();
    openPanel(1);
    ASSERT_TRUE(tapItem(1, 3));
    driver.advance(0.75);
    const double noAt = driver.time();
    ASSERT_TRUE(tapNo());
    EXPECT_TRUE(javaSince(noAt).empty());
    EXPECT_EQ(soundsSince(noAt), std::vector<std::string>{"Other button.mp3"});
    driver.advance(0.75);
    EXPECT_FALSE(deco()->videoOffer().isOpen());
    EXPECT_TRUE(badgeShows(1, 3));
    EXPECT_FALSE(runFlag(1, 3));
    for (int s = 0; s < slots(); ++s) EXPECT_TRUE(deco()->panels().list(s)->isEnabled());
    // The lists answer again: another tap reopens the offer.
    ASSERT_TRUE(tapItem(1, 3));
    EXPECT_TRUE(deco()->videoOffer().isOpen());
}

// Touches are swallowed while the card comes in (0.7 s) and from an answer
// until the offer has closed (0.7 s later): Yes and No do nothing then, and
// neither the items (their lists are off) nor Next answer.
TEST_P(DecorationFrame, OfferSwallowsTouchesWhileItOpensAndCloses) {
    videoLoaded();
    enter();
    openPanel(0);
    choice(0) = 0;
    const double at = driver.time();
    ASSERT_TRUE(tapItem(0, 3));
    while (driver.time() + 1e-9 < at + 0.65) driver.tick();
    const double early = driver.time();
    tapYes();
    EXPECT_TRUE(javaSince(early).empty()) << "Yes taken while the card was coming in";
    EXPECT_TRUE(soundsSince(early).empty());
    while (driver.time() + 1e-9 < at + 0.7 + kDt) driver.tick();
    ASSERT_TRUE(deco()->videoOffer().accepting());
    const double noAt = driver.time();
    ASSERT_TRUE(tapNo());
    driver.advance(0.3);
    tapYes();
    EXPECT_TRUE(javaSince(noAt).empty()) << "Yes taken after No";
    EXPECT_EQ(soundEventsSince(noAt, "Other button.mp3").size(), 1u);
    while (driver.time() + 1e-9 < noAt + 0.65) driver.tick();
    tapItem(0, 1);
    tapNode(deco()->topBar().nextButton());
    EXPECT_EQ(choice(0), 0) << "an item answered while the offer closed";
    EXPECT_NE(LEVEL_NO, 16) << "Next answered while the offer closed";
    while (driver.time() + 1e-9 < noAt + 0.7 + kDt) driver.tick();
    EXPECT_FALSE(deco()->videoOffer().isOpen());
    ASSERT_TRUE(tapItem(0, 1));
    EXPECT_EQ(choice(0), 1);
}

// A reward that arrives while the offer is still closing stores the item at
// once; the run unlock follows when the offer has closed.
TEST_P(DecorationFrame, RewardBeforeTheOfferHasClosed) {
    videoLoaded();
    enter();
    openPanel(2);
    ASSERT_TRUE(tapItem(2, 5));
    driver.advance(0.75);
    const double yesAt = driver.time();
    ASSERT_TRUE(tapYes());
    driver.advance(0.2);
    const double at = driver.time();
    rewardEarned();
    const auto stores = storesSince(at);
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0].name, key(2, 5));
    EXPECT_FALSE(badgeShows(2, 5));
    EXPECT_TRUE(deco()->videoOffer().isOpen());
    EXPECT_FALSE(runFlag(2, 5));
    while (driver.time() + 1e-9 < yesAt + 0.7 + kDt) driver.tick();
    EXPECT_FALSE(deco()->videoOffer().isOpen());
    EXPECT_TRUE(runFlag(2, 5));
    ASSERT_TRUE(tapItem(2, 5));
    EXPECT_EQ(choice(2), 5);
}

// The reward stores the item whose offer Yes accepted, even when another
// category was opened and another locked item's offer refused meanwhile.
TEST_P(DecorationFrame, RewardStoresTheItemAcceptedAtYes) {
    videoLoaded();
    enter();
    openPanel(1);
    ASSERT_TRUE(tapItem(1, 5));
    driver.advance(0.75);
    ASSERT_TRUE(tapYes());
    driver.advance(0.8);
    ASSERT_TRUE(tapCategory(3));
    driver.advance(1.05);
    ASSERT_TRUE(tapItem(3, 4));
    driver.advance(0.75);
    ASSERT_TRUE(tapNo());
    driver.advance(0.8);
    EXPECT_EQ(deco()->pendingCategory(), category(3));

    const double at = driver.time();
    rewardEarned();
    const auto stores = storesSince(at);
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0].name, key(1, 5));
    EXPECT_EQ(stores[0].intValue, 1);
    EXPECT_EQ(javaSince(at), (std::vector<std::string>{"showIconAd", "rectangleBannerHide"}));
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    EXPECT_TRUE(badgeShows(3, 4));

    // A later run (the per-run flags gone) still shows the item unlocked.
    std::fill(sc().runUnlocks, sc().runUnlocks + 49, false);
    enter();
    EXPECT_FALSE(badgeShows(1, 5));
    EXPECT_TRUE(badgeShows(3, 4));
}

// ---- Next ------------------------------------------------------------------------------------------------------

TEST_P(DecorationFrame, NextLeadsToTheFinaleOnce) {
    enter();
    advanceTo(2.0);
    eng::Sprite* next = deco()->topBar().nextButton();
    ASSERT_NE(next, nullptr);
    const eng::Vec2 at = centreOf(next);
    const double tapAt = driver.time();
    ASSERT_TRUE(driver.tap(at));
    ASSERT_TRUE(driver.tap(at));  // a second tap before the switch
    EXPECT_EQ(LEVEL_NO, 16);
    EXPECT_EQ(soundEventsSince(tapAt, "Other button.mp3").size(), 1u);
    ASSERT_TRUE(runUntilScene("Eat_View", 2));
    EXPECT_EQ(replacesTo("Eat_View"), 1);
    const Event* replace = driver.recorder().last(EventKind::SceneReplace);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->fade, 0.5f);
    EXPECT_NEAR(replace->time, tapAt, kSlack);
}

// Next answers from the start; tapped before its pulse begins, the pulse
// does not arm it again.
TEST_P(DecorationFrame, PulseDoesNotReArmAPressedNext) {
    enter();
    advanceTo(1.2);
    step::DecorationStep* scene = deco();
    eng::Sprite* next = scene->topBar().nextButton();
    scene->retain();
    ASSERT_TRUE(driver.tap(centreOf(next)));
    EXPECT_EQ(next->getOpacity(), step::DecorationStep::kNextPressed);
    // The outgoing scene keeps running during the finale's 0.5 s fade, past
    // the pulse's start at 1.5 s.
    advanceTo(1.6);
    ASSERT_TRUE(eng::Director::getInstance()->isInTransition());
    EXPECT_EQ(next->getOpacity(), step::DecorationStep::kNextPressed);
    ASSERT_TRUE(runUntilScene("Eat_View", 2));
    EXPECT_EQ(replacesTo("Eat_View"), 1);
    scene->release();
}

// With a banner, the three top buttons sit lower by half its height; the
// Next pulse from 1.5 s puts Next back at x 700 and keeps that height.
TEST_P(DecorationFrame, NextPulseKeepsTheBannerShift) {
    java().setAnswer("bannerHeight", "61");
    enter();
    eng::Sprite* next = deco()->topBar().nextButton();
    EXPECT_EQ(next->getPosition(), eng::Vec2(700, 970 - 30));
    EXPECT_EQ(deco()->topBar().levelButton()->getPosition(), eng::Vec2(70, 970 - 30));
    advanceTo(1.6);
    EXPECT_EQ(next->getPosition(), eng::Vec2(700, 970 - 30));
    EXPECT_EQ(next->getOpacity(), 255);
    EXPECT_NEAR(next->getScaleX(), 0.9f * SCALE_RATIO, 1e-4);
    ASSERT_TRUE(tapNode(next));
    EXPECT_EQ(LEVEL_NO, 16);
}

TEST_P(DecorationFrame, NextWithNothingChosenKeepsEarlierChoices) {
    for (int s = 0; s < slots(); ++s) choice(s) = (s % 5) + 1;
    enter();
    advanceTo(0.3);
    ASSERT_TRUE(tapNode(deco()->topBar().nextButton()));
    ASSERT_TRUE(runUntilScene("Eat_View", 2));
    for (int s = 0; s < slots(); ++s) EXPECT_EQ(choice(s), (s % 5) + 1);
}

// The Next button's press: a pulse to 0.9 and back, and the router on the
// next frame (the move off screen that follows ends after the fade).
TEST_P(DecorationFrame, PressedNextPulses) {
    enter();
    advanceTo(1.2);  // before the pulse of the ready button starts
    step::DecorationStep* scene = deco();
    eng::Sprite* next = scene->topBar().nextButton();
    scene->retain();
    ASSERT_TRUE(driver.tap(centreOf(next)));
    driver.advance(0.1);
    EXPECT_NEAR(next->getScaleX(), 0.9f * SCALE_RATIO, 1e-4);
    driver.advance(0.1);
    EXPECT_NEAR(next->getScaleX(), SCALE_RATIO, 1e-4);
    scene->release();
}

// A switch pending from either top-bar button keeps the other one out: the
// exit popup never comes up over the finale, and the finale never starts
// under an exit popup about to come.
TEST_P(DecorationFrame, LevelButtonAndNextDoNotBothAct) {
    struct Case {
        const char* what;
        bool levelFirst;
        double gap;  // seconds between the two taps
    };
    const Case cases[] = {{"level, then Next", true, 0.05}, {"Next, then level", false, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter();
        advanceTo(2.0);
        const int finalesBefore = replacesTo("Eat_View");
        eng::Sprite* level = deco()->topBar().levelButton();
        eng::Sprite* next = deco()->topBar().nextButton();
        const eng::Vec2 levelAt = centreOf(level), nextAt = centreOf(next);
        driver.tap(c.levelFirst ? levelAt : nextAt);
        driver.advance(c.gap);
        driver.tap(c.levelFirst ? nextAt : levelAt);
        driver.advance(1.0);
        if (c.levelFirst) {
            EXPECT_EQ(driver.sceneName(), "Ad_Popup");
            EXPECT_EQ(replacesTo("Eat_View"), finalesBefore);
            // No on the popup: the scene resumes and Next now leads on.
            auto no = driver.firstByImage("blur_no.png");
            ASSERT_TRUE(no.has_value());
            driver.tap(no->worldCenter);
            driver.advance(0.5);
            ASSERT_EQ(driver.sceneName(), sc().scene);
            ASSERT_TRUE(tapNode(deco()->topBar().nextButton()));
        }
        ASSERT_TRUE(runUntilScene("Eat_View", 2));
        EXPECT_EQ(replacesTo("Eat_View"), finalesBefore + 1);
        driver.advance(0.5);
        EXPECT_EQ(driver.sceneName(), "Eat_View") << "no exit popup over the finale";
    }
}

// ---- back key, level button -------------------------------------------------------------------------------------

TEST_P(DecorationFrame, BackKeyAndNoThenNextStillReachesTheFinale) {
    if (!sc().backKeyPopup) GTEST_SKIP() << "this step's back key leaves for the level select";
    enter();
    advanceTo(2.0);
    driver.back();
    EXPECT_EQ(LEVEL_NO, 17);
    driver.tick();
    ASSERT_EQ(driver.sceneName(), "Ad_Popup");
    // The popup's No.
    auto no = driver.firstByImage("blur_no.png");
    ASSERT_TRUE(no.has_value());
    ASSERT_TRUE(driver.tap(no->worldCenter));
    driver.advance(0.1);
    ASSERT_EQ(driver.sceneName(), sc().scene);
    EXPECT_EQ(LEVEL_NO, 17);
    ASSERT_TRUE(tapNode(deco()->topBar().nextButton()));
    EXPECT_EQ(LEVEL_NO, 16);
    ASSERT_TRUE(runUntilScene("Eat_View", 2));
}

// The back key answers while the video offer is open too; after No on the
// exit popup the offer is still there and takes its answer.
TEST_P(DecorationFrame, BackKeyWhileTheOfferIsOpen) {
    if (!sc().backKeyPopup) GTEST_SKIP() << "this step's back key leaves for the level select";
    videoLoaded();
    enter();
    openPanel(1);
    ASSERT_TRUE(tapItem(1, 4));
    driver.advance(0.75);
    driver.back();
    EXPECT_EQ(LEVEL_NO, 17);
    driver.tick();
    ASSERT_EQ(driver.sceneName(), "Ad_Popup");
    auto no = driver.firstByImage("blur_no.png");
    ASSERT_TRUE(no.has_value());
    ASSERT_TRUE(driver.tap(no->worldCenter));
    driver.advance(0.1);
    ASSERT_EQ(driver.sceneName(), sc().scene);
    ASSERT_TRUE(deco()->videoOffer().accepting());
    ASSERT_TRUE(tapYes());
    driver.advance(0.75);
    EXPECT_FALSE(badgeShows(1, 4));
}

TEST_P(DecorationFrame, LevelButtonPushesTheExitPopupAfterItsPulse) {
    enter();
    advanceTo(0.5);  // answers at once, busy or not
    const int route = LEVEL_NO;
    const double at = driver.time();
    ASSERT_TRUE(tapNode(deco()->topBar().levelButton()));
    EXPECT_EQ(soundsSince(at), std::vector<std::string>{"Other button.mp3"});
    driver.advance(0.15);
    EXPECT_EQ(driver.sceneName(), sc().scene);
    driver.advance(0.1);
    EXPECT_EQ(driver.sceneName(), "Ad_Popup");
    EXPECT_EQ(LEVEL_NO, route);
}

std::string caseName(const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.label); }

INSTANTIATE_TEST_SUITE_P(LevelsOneAndTwo, DecorationFrame, ::testing::Values(kR1V3, kR2View3), caseName);
INSTANTIATE_TEST_SUITE_P(LevelsThreeToFive, DecorationFrame, ::testing::Values(kR3V3, kR4V3, kR5V3), caseName);

}  // namespace
}  // namespace decotest
