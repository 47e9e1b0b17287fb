/*
 * Supplies the step::DecorationStep hooks for decorating a filled cup. The fixed kSpec describes
 * the category buttons, the item pictures and the arrays of choices and unlocks, while cupLayout()
 * names the cup's pictures from the current flavour and cup number when the product is built.
 * placePicture() positions a decoration relative to that cup, and button touches are handed back
 * to the base class.
 */
#include "levels/level12/R1V3.h"

#include <iterator>

#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "frame/SceneFactory.h"
#include "levels/common/StepHelpers.h"
#include "toolkit/GeneratorClass.h"

namespace {

// The cup's pieces: the balls of the flavour, the cup front of the cup
// chosen, the cup top.
constexpr const char* kCupBack = "R1UseCupB.png";
constexpr const char* kBallsPattern = "R1V2_F%dinC_3.png";
constexpr const char* kCupFrontPattern = "R1UseCup_%d.png";
constexpr const char* kCupTop = "R1UseCupT.png";

// The cup's parts from back to front: the balls, the decoration slots of
// categories 1, 3, 4, 2 and 5, the cup front, category 0's slot, the cup top.
step::ProductLayout cupLayout() {
    using step::ProductPart;
    // flavor_no and R1CUP_NO are read when this runs, so both must be set before the product is
    // built. Flavour 3 gives "R1V2_F3inC_3.png" and cup 2 gives "R1UseCup_2.png".
    step::ProductLayout cup;
    cup.root = kCupBack;
    cup.position = R1V3::kCupPosition;
    cup.scaleMode = 1;
    cup.parts = {
        ProductPart::picture(step::name(kBallsPattern, flavor_no)),
        ProductPart::slot(1),
        ProductPart::slot(3),
        ProductPart::slot(4),
        ProductPart::slot(2),
        ProductPart::slot(5),
        ProductPart::picture(step::name(kCupFrontPattern, R1CUP_NO)),
        ProductPart::slot(0),
        ProductPart::picture(kCupTop),
    };
    return cup;
}

const step::DecorationSpec kSpec = [] {
    step::DecorationSpec s;
    s.step.adCalls = {step::AdCall::HideIconAd, step::AdCall::ShowBannerAdsTop};
    s.step.topBar.levelZ = 2;
    s.step.topBar.moreGamesZ = 2;
    s.step.topBar.nextZ = 2;
    s.step.topBar.nextPosition = step::DecorationStep::kNextPosition;
    s.step.rewardHidesRectangleBanner = true;
    s.control = step::DecorationSpec::Control::ButtonList;
    s.categories = {
        {0, "S_MBtn1.png", 0, 0, "R1D_Use0_%d.png"}, {1, "SP_Btn1.png", 1, 0, "R1D_Use1_%d.png"},
        {2, "SP_Btn2.png", 2, 0, "R1D_Use2_%d.png"}, {3, "SP_Btn3.png", 3, 0, "R1D_Use3_%d.png"},
        {4, "SP_Btn4.png", 4, 0, "R1D_Use4_%d.png"}, {5, "SP_Btn5.png", 5, 0, "R1D_Use5_%d.png"},
    };
    // Categories are numbered from 0, so -1 cannot clash with a real one.
    s.noneOpen = -1;
    s.choices = R1DECO_NO;
    // Taking the count from the array keeps the two in step when the array is resized.
    s.choiceCount = std::size(R1DECO_NO);
    s.runUnlocks = DEC_ITEM_VIEW1;
    s.runUnlockCount = std::size(DEC_ITEM_VIEW1);
    s.keyPattern = "R1V3_ItemBtn_%d_%d";
    s.particleFile = "R1DecoP.plist";
    s.entryBusy = 1.5f;
    s.productBeforeTopBar = false;
    return s;
}();

}  // namespace

eng::Scene* R1V3::createScene() { return sceneHoldingNew<R1V3>(); }

R1V3* R1V3::create() { return eng::createAutoreleased<R1V3>(); }

const step::DecorationSpec& R1V3::decorationSpec() const { return kSpec; }

void R1V3::buildBackdrop() { backdrop_ = step::buildStreetBackdrop(this); }

void R1V3::buildProduct() { buildProductFrom(cupLayout()); }

void R1V3::placePicture(eng::Sprite* slot) const {
    eng::Sprite* cup = cupBack();
    if (!slot || !cup) return;
    const eng::Size size = cup->getContentSize();
    // Half the content size plus the raise: a cup back of 200 by 300 puts the slot at (100, 177).
    slot->setPosition(eng::Vec2(size.width / 2, size.height / 2 + kPictureRaise));
}

eng::ui::Widget::TouchCallback R1V3::categoryButtonCallback() {
    // The lambda holds this, so the scene must live as long as the buttons can call it.
    return [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { flavor_btn_pressed(sender, type); };
}

void R1V3::flavor_btn_pressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    categoryButtonPressed(sender, type);
}
