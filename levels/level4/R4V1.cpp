/*
 * Runs a cooking scene in which eggs, sugar, cut butter, cardamom, essence, cornstarch and flour
 * go into a bowl and a blender mixes them. The nodes are made first, because the stage table built
 * next copies their pointers. Touches go to the stage engine, which checks the picks' conditions
 * and calls a tool's drop handler; that handler runs a chain of timed actions whose end brings in
 * the next tool and shows its hint. The counters of eggs, cuts and spoonfuls link the drop
 * handlers to the code that decides whether a stage repeats or is over.
 */
#include "levels/level4/R4V1.h"

#include <optional>

#include "engine/Action.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "frame/SceneFactory.h"
#include "levels/common/Actions.h"
#include "levels/common/BlenderRun.h"
#include "levels/common/EggCrack.h"
#include "levels/common/HitArea.h"
#include "levels/common/SugarPour.h"
#include "toolkit/GeneratorClass.h"

using namespace step::act;
using step::frames;
using step::names;
using Engine = step::ToolStateStageEngine;

namespace {

constexpr const char* kEntry = "entry_sfx.mp3";
constexpr const char* kExit = "exit_sfx.mp3";
constexpr const char* kDrop = "drop.mp3";
constexpr const char* kDropInBowl = "drop_in_bowl.mp3";
constexpr const char* kPowder = "PowderSound.mp3";
constexpr int kRaisedFrontZ = 10;
constexpr int kDripZ = 10;

// Seconds from a release to the reset that re-arms the tool.
constexpr float kEggResetDelay = 0.5f;
constexpr float kSugarResetDelay = 0.5f;

const step::StepSceneSpec kSpec = [] {
    step::StepSceneSpec s;
    s.adCalls = {step::AdCall::ShowBannerAdsTop, step::AdCall::HideRectangleBanner};
    s.whichLevel = 4;
    s.topBar.levelZ = 0;
    s.topBar.moreGamesZ = 0;
    // The player does not leave by a button: finishStep is called when the blender is done.
    s.topBar.hasNext = false;
    s.particleZ = 0;
    return s;
}();

// ---- places (design units) ----------------------------------------------------------
constexpr eng::Vec2 kBowl{384, 262};
// One hit area serves three places in turn: here for the knife and its cuts, at kFlourTarget for
// the flour and the filter, and at kButtonTarget for the blender's button.
constexpr eng::Vec2 kSideTarget{677, 269};
constexpr eng::Vec2 kFlourTarget{386, 409};
constexpr eng::Vec2 kButtonTarget{402, 465};
// Only the hint points here; the area that takes the tap is centred at kButtonTarget.
constexpr eng::Vec2 kButtonHint{428, 440};
constexpr eng::Vec2 kSpoonRest{31, 400};
constexpr eng::Vec2 kFlourSpoonRest{20, 383};
constexpr float kSpoonParkedX = -131;
constexpr float kBowlAwayX = -200;

// The knife's rest point before cut n (R) and the point of cut n (C).
constexpr eng::Vec2 kKnifeRest[R4V1::kCuts + 1] = {{749, 292}, {750, 286}, {749, 276}, {753, 268},
                                                   {757, 254}, {748, 254}, {748, 254}, {748, 254}};
// Cuts count from 1, so entry 0 is just a filler. Cut 1 starts at kKnifeRest[0], goes to (700,
// 263) and comes back to kKnifeRest[1].
constexpr eng::Vec2 kKnifeCut[R4V1::kCuts + 1] = {{0, 0},     {700, 263}, {699, 256}, {692, 249},
                                                  {695, 240}, {704, 226}, {709, 217}, {688, 223}};
// The knife's moves are to fixed points, so the drops do not add up: after cut 1 it stands at y
// 286 - 7 = 279, after cut 2 at 276 - 7 = 269.
constexpr float kKnifeDrop = 7;  // after each cut, at once
constexpr eng::Vec2 kKnifeReleased{665, 183};
constexpr eng::Vec2 kKnifePanelHome{658, 179};
// The panel and the knife are swapped by place, not by visibility: the one not in use stands far
// outside the screen, where no finger reaches it.
constexpr eng::Vec2 kKnifePanelAside{1000, 1000};
constexpr eng::Vec2 kKnifeAside{10000, 10000};

// Where each spoonful is poured from.
constexpr eng::Vec2 kCornstarchAt[R4V1::kCornstarchSpoonfuls] = {{306, 500}, {270, 500}};
constexpr eng::Vec2 kFlourAt[R4V1::kFlourSpoonfuls] = {{303, 564}, {361, 550}, {235, 545}};

// The same y, a new design x.
eng::Vec2 atX(const eng::Node* node, float x) { return eng::Vec2(x * SCALE_RATIO_X, positionOf(node).y); }

}  // namespace

eng::Scene* R4V1::createScene() { return sceneHoldingNew<R4V1>(); }

R4V1* R4V1::create() { return eng::createAutoreleased<R4V1>(); }

const step::StepSceneSpec& R4V1::stepSpec() const { return kSpec; }

// Answers false for a number outside the tools instead of reading past the array. slideSpoonIn
// sets the flag when a spoon starts to move in, not when it arrives.
bool R4V1::slidIn(ToolNo tool) const { return tool >= 0 && tool < kToolCount && slidIn_[tool]; }

// ---- set-up ----------------------------------------------------------------------------

void R4V1::buildScene() {
    eggNumber_ = 1;
    cutNumber_ = 1;
    backdrop_ = step::buildParkBackdrop(this);
    // The node handed to the stage engine and to finishStep is the first back piece, or the scene
    // itself when the backdrop has none.
    carrier_ = backdrop_.backPieces.empty() ? static_cast<eng::Node*>(this) : backdrop_.backPieces.front();
    // The order matters: the tools, picks and hints copy the node pointers, so the nodes must
    // exist before the stages, and the eggs' slide ends in a hint, which needs the stage table.
    buildNodes();
    buildStages();
    slideEggsIn();
    buildTopBar();
}

// Makes the sprites from one table, a row for each, and stores them in the members through the
// rows' slots. A row without a slot is a fixed part of its parent, such as the front of the
// cardamom bowl, and moves with it.
void R4V1::buildNodes() {
    // How a node starts.
    enum class Look { Shown, Hidden, ZeroScale, Transparent };
    struct Row {
        eng::Sprite** slot = nullptr;  // where the scene keeps it (null: not kept)
        eng::Sprite** in = nullptr;    // its parent (null: the layer)
        const char* image = nullptr;   // null: an empty sprite
        eng::Vec2 at{};                // design units on the layer; the parent's own units in a parent
        bool centre = false;           // at the parent's centre, `at` added
        int z = 0;
        Look look = Look::Shown;
        bool uniform = false;  // on the layer: scale SCALE_RATIO instead of the two ratios
        float rotation = 0;
        std::optional<eng::Vec2> anchor{};
    };
    // Position and rotation refer to this point, a fifth of the way along the spoon's width, not
    // to its middle.
    constexpr eng::Vec2 kSpoonAnchor{0.2f, 0.5f};
    // The order of the rows counts. A parent's row comes before its children's, and among siblings
    // with the same z the later one is drawn on top: the bowl's front comes after the contents of
    // the bowl so that it covers them.
    const Row rows[] = {
        {.slot = &bowl_, .image = "common_main_bowl_bck.png", .at = kBowl},
        {.slot = &egg1In_, .in = &bowl_, .image = "com_egg_in_bowl_1.png", .at = {151, 82}, .look = Look::ZeroScale},
        {.slot = &egg2In_, .in = &bowl_, .image = "com_egg_in_bowl_2.png", .at = {149, 94}, .look = Look::ZeroScale},
        {.slot = &sugarIn_, .in = &bowl_, .image = "com_sugar_in_bowl_1.png", .at = {179, 94}, .look = Look::ZeroScale},
        {.slot = &butterIn_, .in = &bowl_, .image = "v4_butter_in_bowl.png", .centre = true, .look = Look::ZeroScale},
        {.slot = &cardamomIn_, .in = &bowl_, .image = "v4_cardamom_in_bowl.png", .centre = true, .look = Look::ZeroScale},
        {.slot = &cornstarchIn_[0], .in = &bowl_, .image = "v4_conscratch1_in_bowl.png", .centre = true,
         .look = Look::ZeroScale},
        {.slot = &cornstarchIn_[1], .in = &bowl_, .image = "v4_conscratch2_in_bowl.png", .centre = true,
         .look = Look::ZeroScale},
        {.slot = &drop2In_, .in = &bowl_, .image = "com_fav_drop_2.png", .at = {0, -15}, .centre = true, .look = Look::Transparent},
        {.slot = &drop1In_, .in = &bowl_, .image = "com_fav_drop_2_1.png", .at = {0, -15}, .centre = true,
         .look = Look::Transparent},
        {.slot = &mixture_, .in = &bowl_, .centre = true},
        {.slot = &bowlFront_, .in = &bowl_, .image = "common_main_bowl_frnt.png", .centre = true},
        {.slot = &raisedFront_, .image = "common_main_bowl_frnt.png", .at = kBowl, .z = kRaisedFrontZ,
         .look = Look::Hidden},

        {.slot = &egg1Shells_, .image = "com_egg_2_shall_1_1.png", .at = {604, 276}, .look = Look::Hidden},
        {.in = &egg1Shells_, .image = "com_egg_2_shall_1.png", .centre = true},
        {.in = &egg1Shells_, .image = "com_egg_2_shall_2.png", .at = {165, 63}},
        {.slot = &egg2Shells_, .image = "com_egg_1_shall_1_1.png", .at = {576, 206}, .look = Look::Hidden},
        {.in = &egg2Shells_, .image = "com_egg_1_shall_1.png", .centre = true},
        {.in = &egg2Shells_, .image = "com_egg_1_shall_2.png", .at = {178, 63}},
        {.slot = &egg2_, .image = "com_egg_2.png", .at = {1000, 250}},
        {.slot = &egg1_, .image = "com_egg_1.png", .at = {1000, 219}},
        {.slot = &eggInHand_, .image = "com_egg_use_1.png", .at = {687, 250}, .look = Look::Hidden},

        {.slot = &sugarPanel_, .image = "com_sugar_panel_1.png", .at = {-300, 248}},
        {.slot = &sugarSpoon_, .image = "com_sugar_use_ani_1.png", .at = {105, 248}, .look = Look::Hidden},
        {.slot = &sugarEffect_, .in = &sugarSpoon_, .image = "com_sugar_eff_1.png", .at = {192, 70},
         .look = Look::Hidden, .rotation = -60},

        {.slot = &butterPlate_, .image = "v4_butter_plate.png", .at = {1200, 222}},
        {.slot = &butterOnPlate_, .in = &butterPlate_, .image = "v4_butter_in_plate1.png", .centre = true},
        {.slot = &butterPieces_[0], .in = &butterPlate_, .image = "v4_butter_cut.png", .at = {39, 59}, .look = Look::Hidden},
        {.slot = &butterPieces_[1], .in = &butterPlate_, .image = "v4_butter_cut.png", .at = {82, 49}, .look = Look::Hidden},
        {.slot = &butterPieces_[2], .in = &butterPlate_, .image = "v4_butter_cut.png", .at = {124, 42}, .look = Look::Hidden},
        {.slot = &butterPieces_[3], .in = &butterPlate_, .image = "v4_butter_cut.png", .at = {172, 53}, .look = Look::Hidden},
        {.slot = &butterPieces_[4], .in = &butterPlate_, .image = "v4_butter_cut.png", .at = {76, 88}, .look = Look::Hidden},
        {.slot = &butterPieces_[5], .in = &butterPlate_, .image = "v4_butter_cut.png", .at = {125, 80}, .look = Look::Hidden},
        {.slot = &butterPieces_[6], .in = &butterPlate_, .image = "v4_butter_cut.png", .at = {150, 48}, .look = Look::Hidden},
        {.slot = &knifePanel_, .image = "v4_panel_knife.png", .at = {1200, 179}},
        {.slot = &knife_, .image = "v4_use_knife1.png", .at = {741741, 286}},

        {.slot = &cardamomBowl_, .image = "v4_cardamom_bowl.png", .at = {-110, 235}},
        {.in = &cardamomBowl_, .image = "v4_cardamom_bowl_front.png", .centre = true},
        {.slot = &cardamomSpoon_, .image = "v4_spoon_used.png", .at = {-131, 400}, .rotation = 60, .anchor = kSpoonAnchor},
        {.slot = &cardamomInSpoon_, .in = &cardamomSpoon_, .image = "v4_spoon_cardomom.png", .centre = true,
         .look = Look::Hidden},
        {.slot = &cornstarchBowl_, .image = "v4_costrach.png", .at = {-110, 235}},
        {.slot = &cornstarchSpoon_, .image = "v4_conscrach_spoon.png", .at = {-131, 400}, .rotation = 60,
         .anchor = kSpoonAnchor},
        {.slot = &cornstarchInSpoon_, .in = &cornstarchSpoon_, .image = "v4_spoon_conscratch.png", .centre = true,
         .look = Look::Hidden},
        {.slot = &flavourPanel_, .image = "com_panel_fav_9.png", .at = {-300, 299}},
        {.slot = &dropper_, .image = "com_fav_2_metre_1.png", .at = {126, 299}, .look = Look::Hidden},

        {.slot = &filter_, .image = "v4_filter.png", .at = {-393, 385}},
        {.slot = &flourDust_, .in = &filter_, .image = "v4_flour_particles.png", .centre = true, .z = -1,
         .look = Look::Hidden},
        {.slot = &filterFlour_[0], .in = &filter_, .image = "v4_filter_flour1.png", .centre = true, .look = Look::ZeroScale},
        {.slot = &filterFlour_[1], .in = &filter_, .image = "v4_filter_flour2.png", .centre = true, .look = Look::ZeroScale},
        {.slot = &filterFlour_[2], .in = &filter_, .image = "v4_filter_flour3.png", .centre = true, .look = Look::ZeroScale},
        {.slot = &flourBag_, .image = "v4_flour_bag1.png", .at = {-108, 247}},
        {.slot = &flourSpoon_, .image = "v4_spoon_flour.png", .at = {-120, 383}, .rotation = 50, .anchor = kSpoonAnchor},
        {.slot = &flourInSpoon_, .in = &flourSpoon_, .image = "v4_flour_in_spoon.png", .centre = true,
         .look = Look::Hidden},

        {.slot = &blender_, .image = "com_blender_used_1.png", .at = {-500, 442}, .uniform = true,
         .anchor = eng::Vec2(0.5f, 0.8f)},
        {.slot = &blenderButton_, .in = &blender_, .image = "com_blender_button.png", .centre = true},
    };

    for (const Row& r : rows) {
        // The parent is read through its slot only now, when its own row has been handled. If the
        // parent could not be made, its children are left out too.
        eng::Node* parent = r.in ? static_cast<eng::Node*>(*r.in) : this;
        if (!parent) continue;
        eng::Sprite* s = nullptr;
        if (r.in) {
            // For a centred row `at` is an offset in the parent's units: {0, -15} puts the essence
            // drops 15 below the middle of the bowl.
            const eng::Vec2 p = r.centre ? Gen.GetCenter(parent) + r.at : r.at;
            s = r.image ? Gen.GetSprite(parent, 0, r.image, p, r.z) : Gen.GetSprite(parent, 0, p, r.z);
        } else {
            const int mode = r.uniform ? 1 : 2;
            s = r.image ? Gen.GetSprite(parent, mode, r.image, at(r.at), r.z) : Gen.GetSprite(parent, mode, at(r.at), r.z);
        }
        if (r.slot) *r.slot = s;
        if (!s) continue;
        if (r.rotation != 0) s->setRotation(r.rotation);
        if (r.anchor) s->setAnchorPoint(*r.anchor);
        // The start has to match the way the node is brought in later: zero scale goes with
        // scaleTo, transparent with fadeIn, hidden with show. A fade on a hidden node, for
        // instance, would show nothing.
        switch (r.look) {
            case Look::Shown: break;
            case Look::Hidden: s->setVisible(false); break;
            case Look::ZeroScale: s->setScale(0); break;
            case Look::Transparent: s->setOpacity(0); break;
        }
    }

    // Both areas are made before buildStages, which gives bowlTarget_ to the engine and copies
    // both pointers into the hint rows.
    bowlTarget_ = step::hitArea(this, at(kBowl), eng::Vec2(SCALE_RATIO_X, SCALE_RATIO_Y));
    sideTarget_ = step::hitArea(this, at(kSideTarget), eng::Vec2(SCALE_RATIO_X, SCALE_RATIO_Y));
    // The gauge waits at its parked place until landBlender moves it into view.
    progress_.build(this, step::ProgressGauge::kParked);
}

// Egg 2 waits 0.5 s, the length of egg 1's move, so the first hint shows when egg 1 has reached
// its place. The hint reads the egg's position at that moment; shown earlier, it would start from
// a point still in motion.
void R4V1::slideEggsIn() {
    run(egg1_, withSound(kEntry, moveTo(0.5f, at(636, 219))));
    run(egg2_, seq(wait(0.5f), call([this] {
                       step::playEffect(kEntry);
                       show_indication(kEgg1);
                   }),
                   moveTo(0.5f, at(687, 250))));
}

// ---- the stage table ----------------------------------------------------------------------

void R4V1::buildStages() {
    stages_.setLayer(this);
    stages_.setCarrier(carrier_);
    // The target of the tools that name none of their own. The knife and the flour spoon name the
    // side target instead.
    stages_.setTargetArea(bowlTarget_);
    stages_.bind(this);
    addTools();
    addPicks();
    addStageEntries();
}

// addTool is given no number, so the order of the blocks below has to agree with the ToolNo values
// that the picks and setState use. A new tool put in the middle shifts the ones after it.
void R4V1::addTools() {
    // The tools with rearmStage 0, the eggs and the knife, have an onRearm of their own that shows
    // the hint; the others name the stage to go back to.
    auto tool = [](const char* name, eng::Sprite* node, int rearmStage) {
        Engine::Tool t;
        t.name = name;
        t.node = node;
        t.rearmStage = rearmStage;
        return t;
    };
    // The point is scaled once, while the table is built, and the stored function returns that
    // copy.
    auto homeAt = [](eng::Vec2 design) { return [p = at(design)] { return p; }; };
    // Gives the node and not its position, because sideTarget_ is moved twice during the scene.
    auto side = [this] { return static_cast<eng::Node*>(sideTarget_); };

    // The eggs: one state for both, carried by the egg in hand.
    {
        Engine::Tool t = tool("eggs", eggInHand_, 0);
        t.onDrop = [this] { crackEgg(); };
        // The egg in hand flies back to where the resting egg still stands unseen, and hides
        // there. The resting egg shows again after kEggResetDelay, the same time as the reset that
        // re-arms the tool, so it is back when it can be taken again.
        t.slideHome = [this] {
            eng::Sprite* egg = eggNumber_ == 1 ? egg1_ : egg2_;
            run(eggInHand_, seq(moveTo(Engine::kSlideHomeTime, positionOf(egg)), hiding()));
            run(egg, seq(wait(kEggResetDelay), showing()));
        };
        t.resetDelay = kEggResetDelay;
        // The egg's number is used as its stage number, so kEgg1 and kEgg2 must stay 1 and 2.
        t.onRearm = [this] { show_indication(eggNumber_); };
        stages_.addTool(std::move(t));
    }
    {
        Engine::Tool t = tool("sugar", sugarSpoon_, kSugar);
        t.onDrop = [this] { pourSugar(); };
        // Works as for the eggs: the spoon goes back to the hidden panel, and the panel returns as
        // the tool is re-armed.
        t.slideHome = [this] {
            run(sugarSpoon_, seq(moveTo(Engine::kSlideHomeTime, positionOf(sugarPanel_)), hiding()));
            run(sugarPanel_, seq(wait(kSugarResetDelay), showing()));
        };
        t.resetDelay = kSugarResetDelay;
        stages_.addTool(std::move(t));
    }
    {
        Engine::Tool t = tool("knife", knife_, 0);
        t.target = side;
        // A drop does not finish the knife. It stays in kDropped, the state in which a tap on it
        // makes a cut.
        t.onDrop = [this] {
            place(knife_, at(kKnifeRest[0]));
            show_indication(kCutting);
        };
        t.home = homeAt(kKnifeReleased);
        // After a miss the knife slides to kKnifeReleased and is then swapped for the panel. The
        // points (665, 183) and (658, 179) are close together, so the swap hardly shows as a jump.
        t.onRearm = [this] {
            place(knifePanel_, at(kKnifePanelHome));
            place(knife_, at(kKnifeAside));
            show_indication(kKnife);
        };
        stages_.addTool(std::move(t));
    }
    {
        Engine::Tool t = tool("butter plate", butterPlate_, kButter);
        t.onDrop = [this] { tipButter(); };
        // The point at which the plate came to rest when it slid in after the sugar; the two have
        // to be changed together.
        t.home = homeAt({650, 222});
        stages_.addTool(std::move(t));
    }
    {
        Engine::Tool t = tool("cardamom spoon", cardamomSpoon_, kCardamom);
        t.onDrop = [this] { spoonIn(cardamomSpoon_, cardamomInSpoon_, cardamomIn_, at(306, 500), false); };
        t.home = homeAt(kSpoonRest);
        // The three spoons go on through onComplete, reached by the reset that their drop handler
        // schedules once the spoon is back. The other tools go on from the end of their own action
        // chains.
        t.onComplete = [this] { cardamomDone(); };
        stages_.addTool(std::move(t));
    }
    {
        Engine::Tool t = tool("cornstarch spoon", cornstarchSpoon_, kCornstarch);
        t.onDrop = [this] {
            // Counted at the drop, so the first spoonful has n = 1 and uses entry 0.
            // cornstarchDone frees the tool again only while the count is below
            // kCornstarchSpoonfuls, which keeps n - 1 inside the arrays.
            const int n = ++cornstarchCount_;
            spoonIn(cornstarchSpoon_, cornstarchInSpoon_, cornstarchIn_[n - 1], at(kCornstarchAt[n - 1]), true);
        };
        t.home = homeAt(kSpoonRest);
        t.onComplete = [this] { cornstarchDone(); };
        stages_.addTool(std::move(t));
    }
    {
        Engine::Tool t = tool("dropper", dropper_, kFlavour);
        t.onDrop = [this] { dripEssence(); };
        // The panel takes its first picture back only after kSlideHomeTime, when the dropper has
        // arrived and hides.
        t.slideHome = [this] {
            run(dropper_, seq(moveTo(Engine::kSlideHomeTime, at(113, 329)), hiding()));
            run(flavourPanel_, seq(wait(Engine::kSlideHomeTime), call([this] { texture(flavourPanel_, "com_panel_fav_9.png"); })));
        };
        stages_.addTool(std::move(t));
    }
    {
        Engine::Tool t = tool("flour spoon", flourSpoon_, kFlour);
        t.target = side;
        t.onDrop = [this] { flourIn(); };
        t.home = homeAt(kFlourSpoonRest);
        t.onComplete = [this] { flourDone(); };
        stages_.addTool(std::move(t));
    }
    {
        Engine::Tool t = tool("blender", blender_, kBlender);
        t.onDrop = [this] { landBlender(); };
        t.home = homeAt({104, 442});
        stages_.addTool(std::move(t));
    }
}

void R4V1::addPicks() {
    auto atStage = [this](int n) { return [this, n] { return stages_.stage() == n; }; };
    // The spoons are tied to their slide, not to a stage: they can be taken while still moving in,
    // half a second before their hint sets the stage.
    auto slid = [this](ToolNo t) { return [this, t] { return slidIn_[t]; }; };

    stages_.addDragPick(
        kEggTool, egg1_, [this] { return eggNumber_ == 1 && stages_.stage() == kEgg1; },
        [this](eng::Vec2) {
            show(egg1_, false);
            show(eggInHand_, true);
        },
        "egg 1");
    // Both tests matter. eggNumber_ becomes 2 as soon as egg 1 is done, but the stage follows a
    // second later, so egg 2 cannot be taken during the praise for egg 1.
    stages_.addDragPick(
        kEggTool, egg2_, [this] { return eggNumber_ == 2 && stages_.stage() == kEgg2; },
        [this](eng::Vec2) {
            show(egg2_, false);
            show(eggInHand_, true);
        },
        "egg 2");
    stages_.addDragPick(kSugarTool, sugarPanel_, atStage(kSugar), [this](eng::Vec2) {
        show(sugarSpoon_, true);
        show(sugarPanel_, false);
    });
    stages_.addDragPick(kKnifeTool, knifePanel_, atStage(kKnife),
                        [this](eng::Vec2) { place(knifePanel_, at(kKnifePanelAside)); });
    stages_.addTapPick(
        knife_, [this] { return stages_.state(kKnifeTool) == Engine::kDropped; }, [this] { cut(); },
        Engine::kPickSound, "knife cut");
    stages_.addDragPick(kPlateTool, butterPlate_, atStage(kButter));
    stages_.addDragPick(kCardamomTool, cardamomSpoon_, slid(kCardamomTool),
                        [this](eng::Vec2) { show(cardamomInSpoon_, true); });
    stages_.addDragPick(kCornstarchTool, cornstarchSpoon_, slid(kCornstarchTool),
                        [this](eng::Vec2) { show(cornstarchInSpoon_, true); });
    // No condition of its own: the panel stands at x -300 until cardamomDone brings it in, and
    // dripEssence sends it out again.
    stages_.addDragPick(
        kDropperTool, flavourPanel_, {},
        [this](eng::Vec2) {
            texture(flavourPanel_, "com_panel_fav_9_1.png");
            show(dropper_, true);
        },
        "flavour panel");
    stages_.addDragPick(kFlourTool, flourSpoon_, slid(kFlourTool), [this](eng::Vec2) {
        show(flourInSpoon_, true);
        // flourIn fades this picture out, so showing it is not enough from the second spoonful on:
        // without the fade it would stay transparent.
        run(flourInSpoon_, fadeIn(0.1f));
    });
    stages_.addTapPick(filter_, atStage(kFilter), [this] { shakeFilter(); }, Engine::kPickSound, "filter");
    // Like the flavour panel, the blender is kept from an early touch by its place, x -500, until
    // the filter has left.
    stages_.addDragPick(kBlenderTool, blender_, {});
    // sideTarget_ takes the tap for the button; landBlender has moved it there by then.
    stages_.addTapPick(
        sideTarget_, atStage(kButton),
        [this] {
            // Leaving kButton before the button moves makes a second tap fail the stage test, so
            // the blender is started once.
            stages_.setStage(kRunning);
            run(blenderButton_, seq(moveBy(0.3f, eng::Vec2(0, -65)), call([this] { runBlender(); })));
        },
        Engine::kPickSound, "blender button");
}

void R4V1::addStageEntries() {
    // Each stage's hint: a drag from the tool to the target, or a tap at the
    // target (or at a fixed point), both where they stand when it shows.
    struct HintRow {
        int stage;
        eng::Node* from;  // null: a tap hint
        eng::Node* to;    // null: the tap hint's fixed point
        eng::Vec2 point;  // design units
    };
    // The cuts and the filter both tap at sideTarget_, yet at different places: it stands at (677,
    // 269) for the cuts and at (386, 409) for the filter.
    const HintRow rows[] = {
        {kEgg1, egg1_, bowlTarget_, {}},
        {kEgg2, egg2_, bowlTarget_, {}},
        {kSugar, sugarPanel_, bowlTarget_, {}},
        {kKnife, knifePanel_, sideTarget_, {}},
        {kCutting, nullptr, sideTarget_, {}},
        {kButter, butterPlate_, bowlTarget_, {}},
        {kCardamom, cardamomSpoon_, bowlTarget_, {}},
        {kFlavour, flavourPanel_, bowlTarget_, {}},
        {kCornstarch, cornstarchSpoon_, bowlTarget_, {}},
        {kFlour, flourSpoon_, sideTarget_, {}},
        {kFilter, nullptr, sideTarget_, {}},
        {kBlender, blender_, bowlTarget_, {}},
        {kButton, nullptr, nullptr, kButtonHint},
    };
    for (const HintRow& r : rows) {
        Engine::StageEntry entry;
        // The row is captured by value because the table is gone when the hint is asked for. The
        // nodes it points to belong to the scene, and their positions are read only then.
        entry.hint = [r] {
            if (r.from) return step::Hint::drag(positionOf(r.from), positionOf(r.to));
            return step::Hint::tap(r.to ? positionOf(r.to) : at(r.point));
        };
        stages_.setStageEntry(r.stage, std::move(entry));
    }
}

// ---- input ------------------------------------------------------------------------------

void R4V1::touchBegan(eng::Touch* /*touch*/) { stages_.touchBegan(touchPoint()); }

void R4V1::touchMoved(eng::Touch* /*touch*/) { stages_.touchMoved(touchPoint()); }

void R4V1::touchEnded(eng::Touch* /*touch*/) { stages_.touchEnded(); }

// n also becomes the current stage, which the picks test: the sugar panel, for example, can be
// taken only once kSugar has been shown.
void R4V1::show_indication(int n) { stages_.show_indication(n); }

void R4V1::reset(float /*dt*/) { stages_.reset(); }

// ---- shared small steps ---------------------------------------------------------------------

void R4V1::setPourOn(bool on) {
    // One of the two equal fronts is seen at a time. The usual one is a child of the bowl and
    // cannot cover a tool that lies over the bowl; the raised one is on the layer at z 10, above
    // the tools at z 0, so what is poured seems to fall behind the rim.
    show(raisedFront_, on);
    show(bowlFront_, !on);
}

void R4V1::praise() {
    show_particle(at(kBowl));
    play_vac_snd();
}

void R4V1::slideSpoonIn(ToolNo tool, eng::Node* spoon, float delay, eng::Vec2 to) {
    // Any tool but the cardamom and cornstarch spoons counts as the flour spoon, so a fourth spoon
    // would need a case here.
    const int stage = tool == kCardamomTool ? kCardamom : tool == kCornstarchTool ? kCornstarch : kFlour;
    run(spoon, seq(wait(delay), call([this, tool] {
                       // Set after the delay, so a spoon still waiting outside cannot be taken.
                       // With the flour's delay of 1.5 s the spoon can be taken from 1.5 s on, and
                       // its hint shows at 2.0 s.
                       slidIn_[tool] = true;
                       step::playEffect(kEntry);
                   }),
                   moveTo(0.5f, to), call([this, stage] { show_indication(stage); })));
}

// ---- stages 1 and 2: the eggs ------------------------------------------------------------------

void R4V1::crackEgg() {
    // The egg in hand is the same sprite both times; only the egg in the bowl and the shells
    // differ. eggNumber_ changes in eggDone, after the animation.
    const bool first = eggNumber_ == 1;
    step::EggCrack crack;
    crack.egg = eggInHand_;
    crack.inBowl = first ? egg1In_ : egg2In_;
    crack.shells = first ? egg1Shells_ : egg2Shells_;
    crack.pour = [this](bool on) { setPourOn(on); };
    crack.done = [this] { eggDone(); };
    step::crackEgg(crack);
}

void R4V1::eggDone() {
    // The whole egg's picture goes back on, because the same sprite has to carry egg 2.
    texture(eggInHand_, "com_egg_use_1.png");
    setPourOn(false);
    if (eggNumber_ == 1) {
        eggNumber_ = 2;
        // Idle lets the shared tool be picked up again for egg 2; after that egg it is set to
        // kDone instead.
        stages_.setState(kEggTool, Engine::kIdle);
        praise();
        stages_.showAfter(kEgg2, 1.0f);
        return;
    }
    stages_.setState(kEggTool, Engine::kDone);
    praise();
    // The shells are gone after 0.3 + 0.5 = 0.8 s, just before the sugar starts to slide in at 1.0
    // s.
    for (eng::Sprite* shells : {egg1Shells_, egg2Shells_}) run(shells, seq(wait(0.3f), moveBy(0.5f, at(500, 0))));
    run(sugarPanel_, seq(wait(1.0f), withSound(kEntry, moveTo(0.5f, at(105, 248))),
                         call([this] { show_indication(kSugar); })));
}

// ---- stage 3: sugar ---------------------------------------------------------------------------------

void R4V1::pourSugar() {
    step::SugarPour pour;
    pour.spoon = sugarSpoon_;
    pour.stream = sugarEffect_;
    pour.inBowl = sugarIn_;
    pour.pour = [this](bool on) { setPourOn(on); };
    pour.done = [this] {
        setPourOn(false);
        praise();
        // The plate comes in together with the knife panel but cannot be dragged yet: its pick
        // waits for kButter, which follows the last cut.
        run(butterPlate_, withSound(kEntry, moveTo(0.5f, at(650, 222))));
        run(knifePanel_, seq(withSound(kEntry, moveTo(0.5f, at(kKnifePanelHome))), call([this] { show_indication(kKnife); })));
    };
    step::pourSugar(pour);
}

// ---- stages 4 and 5: the knife and its seven cuts -------------------------------------------------------

void R4V1::cut() {
    // n is kept for the whole animation, since cutNumber_ moves on to the next cut inside the
    // callback. The range test protects the tables of points and the array of pieces.
    const int n = cutNumber_;
    if (n < 1 || n > kCuts) return;
    // While the knife moves it is not in kDropped, so taps during a cut are ignored. The callback
    // sets kDropped again when the knife is back at its rest point.
    stages_.setState(kKnifeTool, Engine::kDone);
    texture(knife_, "v4_use_knife2.png");
    run(knife_, seq(moveTo(0.5f, at(kKnifeCut[n])), moveTo(0.2f, at(kKnifeRest[n])), call([this, n] {
                        stages_.setState(kKnifeTool, Engine::kDropped);
                        eng::Sprite* piece = butterPieces_[n - 1];
                        show(piece, true);
                        // A jump by zero distance: the new piece hops 10 units on the spot.
                        run(piece, eng::JumpBy::create(0.5f, eng::Vec2::ZERO, 10, 1));
                        cutNumber_ = n + 1;
                        ++cutCount_;
                        if (knife_) knife_->setPositionY(knife_->getPositionY() - kKnifeDrop * SCALE_RATIO_Y);
                        // Cuts 1 to 6 stop at the return below, with the picture that bears the
                        // count; the seventh goes on and closes the stage.
                        if (cutCount_ < kCuts) {
                            texture(butterOnPlate_, step::name("v4_butter_in_plate%d.png", cutCount_));
                            return;
                        }
                        texture(butterOnPlate_, "");
                        // Takes back the kDropped set above, so the knife makes no further cut
                        // while it leaves.
                        stages_.setState(kKnifeTool, Engine::kDone);
                        if (knife_) knife_->stopAllActions();
                        run(knife_, moveTo(0.5f, atX(knife_, 1200)));
                        // The delay equals the knife's way out, so the butter's hint appears when
                        // the knife is gone.
                        stages_.showAfter(kButter, 0.5f);
                    })));
}

// ---- stage 6: the butter into the bowl ---------------------------------------------------------------------

void R4V1::tipButter() {
    // The plate is over the bowl and tilted after 0.3 + 0.5 = 0.8 s. From then the pieces need 0.5
    // + 0.2 + 0.5 = 1.2 s to slide off, and the butter in the bowl is full size after 1.0 + 0.2 =
    // 1.2 s, so one replaces the other at 2.0 s.
    run(butterPlate_,
        seq(moveTo(0.3f, at(450, 450)), rotateTo(0.5f, -35), call([this] {
                run(butterIn_, seq(wait(1.0f), withSound(kDropInBowl, backIn(scaleTo(0.2f, 1)))));
                // The pieces are children of the plate and move along its tilted axes. Turning
                // them by 35 cancels the plate's -35, so they drop level.
                for (eng::Sprite* piece : butterPieces_)
                    run(piece, seq(moveBy(0.5f, eng::Vec2(-100, 0)), rotateTo(0.2f, 35), moveBy(0.5f, eng::Vec2(0, -80)),
                                   hiding()));
            }),
            wait(1.0f), rotateTo(0.5f, 0), moveTo(0.3f, at(1200, 450)), call([this] {
                praise();
                run(cardamomBowl_, withSound(kEntry, moveTo(0.5f, at(110, 235))));
                slideSpoonIn(kCardamomTool, cardamomSpoon_, 0, at(kSpoonRest));
            })));
}

// ---- stages 7 and 9: spoonfuls into the bowl --------------------------------------------------------------------

void R4V1::spoonIn(eng::Sprite* spoon, eng::Sprite* inSpoon, eng::Sprite* inBowl, eng::Vec2 to, bool backToCentre) {
    // The spoon arrives after 0.3 s, its contents are off at 0.8 s and the heap in the bowl has
    // grown by 1.0 s. The spoon turns back at 1.3 s and is home at 1.8 s; only then is the reset
    // scheduled, so the completion handler finds it in place.
    run(spoon, seq(moveTo(0.3f, to), call([this, spoon, inSpoon, inBowl, backToCentre] {
                       run(inBowl, seq(wait(0.5f), withSound(kDropInBowl, backIn(scaleTo(0.2f, 1)))));
                       // What was in the spoon slides off its end (the spoon's own units).
                       eng::Action* back = backToCentre && spoon ? moveTo(0.1f, Gen.GetCenter(spoon)) : nullptr;
                       // The cornstarch goes back to the spoon's centre while hidden, ready for
                       // the second spoonful. The cardamom has just one, so `back` is null there
                       // and, being last, leaves nothing to do after the hiding.
                       run(inSpoon, seq(moveTo(0.5f, eng::Vec2(165, 0)), hiding(), back));
                   }),
                   wait(1.0f), moveTo(0.5f, at(kSpoonRest)), call([this] { stages_.scheduleReset(); })));
}

// The cardamom bowl and spoon leave within 0.5 s and the panel starts at 0.8 s, so they do not
// cross on the left side. The flavour hint follows at 1.3 s, when the panel has stopped.
void R4V1::cardamomDone() {
    praise();
    run(cardamomSpoon_, moveTo(0.5f, atX(cardamomSpoon_, kSpoonParkedX)));
    run(cardamomBowl_, withSound(kExit, moveTo(0.5f, atX(cardamomBowl_, kBowlAwayX))));
    run(flavourPanel_, seq(wait(0.8f), withSound(kEntry, moveTo(0.5f, at(126, 299))),
                           call([this] { show_indication(kFlavour); })));
}

// Runs after each spoonful. After the first the tool is only made idle and the hint repeated;
// after the last the stage is cleared away and the flour brought in.
void R4V1::cornstarchDone() {
    if (cornstarchCount_ < kCornstarchSpoonfuls) {
        stages_.setState(kCornstarchTool, Engine::kIdle);
        show_indication(kCornstarch);
        return;
    }
    run(cornstarchSpoon_, moveTo(0.5f, atX(cornstarchSpoon_, kSpoonParkedX)));
    run(cornstarchBowl_, withSound(kExit, moveTo(0.5f, atX(cornstarchBowl_, kBowlAwayX))));
    // The knife is finished with this area. It has to be moved before the flour's hint and drop,
    // which both use it.
    place(sideTarget_, at(kFlourTarget));
    praise();
    // The filter stands from 1.5 s on, the moment at which the flour spoon can first be taken, so
    // flour is not dropped where the filter has yet to arrive.
    run(filter_, seq(wait(1.0f), withSound(kEntry, moveTo(0.5f, at(393, 385)))));
    run(flourBag_, seq(wait(1.5f), withSound(kEntry, moveTo(0.5f, at(108, 247)))));
    slideSpoonIn(kFlourTool, flourSpoon_, 1.5f, at(kFlourSpoonRest));
}

// ---- stage 8: two drops of essence -------------------------------------------------------------------------

void R4V1::dripEssence() {
    // Returns an action that makes its drop when its turn comes. The frames and the target picture
    // are captured by value, because this function has long returned by then.
    auto drip = [this](std::vector<std::string> dropperFrames, eng::Sprite* fills) {
        return call([this, dropperFrames, fills] {
            run(dropper_, frames(dropperFrames, 0.2f));
            if (!dropper_) return;
            // Read when the drop falls and not when the chain is built, so it follows the dropper
            // to its second place.
            const eng::Vec2 from(dropper_->getPositionX(), dropper_->getPositionY() - 110 * SCALE_RATIO_Y);
            eng::Sprite* drop = Gen.GetSprite(this, 2, "com_fav_2_drop.png", from, kDripZ);
            run(drop, seq(moveBy(0.5f, eng::Vec2(0, -30 * SCALE_RATIO_Y)), call([fills] {
                              step::playEffect(kDrop);
                              run(fills, fadeIn(0.5f));
                          }),
                          eng::RemoveSelf::create()));
        });
    };
    // The pictures run beside this chain, on the same dropper. The second squeeze goes on from
    // picture 4, with which the first ended, and 46 units further left.
    run(dropper_, seq(moveTo(0.5f, at(334, 450)), drip(names("com_fav_2_metre_%d.png", 2, 4), drop1In_), wait(1.0f),
                      moveTo(0.5f, at(288, 450)), drip(names("com_fav_2_metre_%d.png", 4, 5), drop2In_), wait(0.5f),
                      moveTo(0.5f, at(113, 329)), hiding(), call([this] {
                          // The dropper has just been hidden at the panel, so the panel's first
                          // picture returns at the same moment. The panel starts to leave at 0.3 s
                          // and the cornstarch comes in from 0.5 s.
                          texture(flavourPanel_, "com_panel_fav_9.png");
                          run(flavourPanel_, seq(wait(0.3f), withSound(kExit, moveBy(0.5f, at(-500, 0)))));
                          praise();
                          run(cornstarchBowl_, seq(wait(0.5f), withSound(kEntry, moveTo(0.5f, at(110, 235)))));
                          slideSpoonIn(kCornstarchTool, cornstarchSpoon_, 0.5f, at(kSpoonRest));
                      })));
}

// ---- stages 10 and 11: flour into the filter, the filter shaken ---------------------------------------------------

void R4V1::flourIn() {
    // Counted before the animation, as flourDone compares the count afterwards. A count outside
    // the spoonfuls ends here, before it can index the places or the layers of flour.
    const int n = ++flourCount_;
    if (n < 1 || n > kFlourSpoonfuls) return;
    run(flourSpoon_, seq(moveTo(0.3f, at(kFlourAt[n - 1])), call([this, n] {
                             // Kept in a member so that it can be stopped when the pouring ends,
                             // after 1.0 s, whatever the length of the recording.
                             powderSound_.play(kPowder, false);
                             run(filterFlour_[n - 1], scaleTo(1.0f, 1));
                             run(flourInSpoon_, eng::FadeOut::create(1.0f));
                         }),
                         wait(1.0f), call([this] { powderSound_.stop(); }), moveTo(0.5f, at(kFlourSpoonRest)),
                         call([this] { stages_.scheduleReset(); })));
}

void R4V1::flourDone() {
    if (flourCount_ < kFlourSpoonfuls) {
        stages_.setState(kFlourTool, Engine::kIdle);
        show_indication(kFlour);
        return;
    }
    run(flourSpoon_, moveTo(0.5f, atX(flourSpoon_, kSpoonParkedX)));
    // The filter can be tapped only after the bag has left, because this hint sets the stage its
    // pick tests.
    run(flourBag_, seq(withSound(kExit, moveTo(0.5f, atX(flourBag_, kBowlAwayX))),
                       call([this] { show_indication(kFilter); })));
}

void R4V1::shakeFilter() {
    // A second tap now fails the stage test; otherwise two shakes would run at once and the
    // pictures would be counted twice.
    stages_.setStage(kShaking);
    for (eng::Sprite* flour : filterFlour_) run(flour, scaleTo(5.0f, 0));
    show(flourDust_, true);
    // Design units, not scaled.
    eng::Action* shake = seq(moveBy(0.2f, eng::Vec2(-25, 0)), moveBy(0.2f, eng::Vec2(25, 0)), moveBy(0.2f, eng::Vec2(25, 0)),
                             moveBy(0.2f, eng::Vec2(-25, 0)), call([this] {
                                 // Each shake ends by putting the next picture on mixture_, which
                                 // began as an empty sprite, so the flour in the bowl changes step
                                 // by step while the layers in the filter shrink.
                                 ++flourPictures_;
                                 texture(mixture_, step::name("v4_flour_in_bowl%d.png", flourPictures_));
                             }));
    // One shake takes 4 x 0.2 = 0.8 s and ends where it began (-25 + 25 + 25 - 25 = 0). Six take
    // 4.8 s, so the last picture is set before the stop at 5.0 s.
    run(filter_, eng::Repeat::create(shake, 6));
    stages_.after(5.0f, [this] {
        // Nothing may still be moving the filter when its way out begins, or the two moves would
        // mix.
        if (filter_) filter_->stopAllActions();
        run(filter_, seq(withSound(kExit, moveTo(0.5f, atX(filter_, -300))), call([this] {
                             show(flourDust_, false);
                             praise();
                             run(blender_, seq(withSound(kEntry, moveTo(0.5f, at(104, 442))),
                                               call([this] { show_indication(kBlender); })));
                         })));
    });
}

// ---- stages 12 and 13: the blender ---------------------------------------------------------------------------

void R4V1::landBlender() {
    run(blender_, seq(eng::JumpTo::create(0.5f, at(399, 512), 100, 1), call([this] {
                          // The area is over the button before the next line opens the stage in
                          // which it takes taps.
                          place(sideTarget_, at(kButtonTarget));
                          show_indication(kButton);
                          // The raised front now covers the part of the blender that is in the
                          // bowl, and it stays up while the blender runs.
                          setPourOn(true);
                          step::playEffect(kDrop);
                          run(progress_.back, withSound(kEntry, backOut(moveTo(0.5f, at(step::ProgressGauge::kShown)))));
                      })));
}

void R4V1::runBlender() {
    // The mixture's pictures take the place of these from here on, and they are not shown again.
    for (eng::Sprite* s : {egg1In_, egg2In_, drop1In_, drop2In_}) show(s, false);
    step::BlenderRun blend;
    blend.blender = blender_;
    blend.mixture = mixture_;
    blend.gauge = progress_;
    // The sound belongs to the scene and is passed by address, so the scene has to last as long as
    // the run.
    blend.sound = &blenderSound_;
    // Pass 1 uses pictures 1 to 3 and every other pass 4 and 5, so the mixture does not fall back
    // to its early look.
    blend.mixFrames = [](int pass) {
        return pass == 1 ? names("v3_main_bowl_mixture%d.png", 1, 3) : names("v3_main_bowl_mixture%d.png", 4, 5);
    };
    blend.mixed = "v4_bowl_mixture_anim5.png";
    blend.done = [this] { finishStep(kRoute, carrier_); };
    step::runBlender(blend);
}
