#include "levels/level5/R5V3.h"

#include "engine/Ref.h"
#include "frame/GameState.h"
#include "frame/SceneFactory.h"
#include "levels/common/BackdropNightStreet.h"
#include "levels/common/StepHelpers.h"
#include "menus/LevelScreen.h"

namespace {

constexpr const char* kCupBackPattern = "R5UCupB_%d.png";   // cup
constexpr const char* kCupFrontPattern = "R5UCupF_%d.png";  // cup
constexpr const char* kCupShadow = "R5UCupS.png";
constexpr const char* kBallsPattern = "R5V2_F%dinC_3.png";  // flavour

const step::DecorationSpec kSpec = [] {
    step::DecorationSpec s = step::DecorationStep::fiveTabSpec(
        R5DECO_NO, DEC_ITEM_VIEW5, "R5V3_ItemBtn_%d_%d",
        {"R5D_Use1_%d.png", "R5D_Use2_%d.png", "R5D_Use3_%d.png", "R5D_Use4_%d.png", "R5D_Use5_%d.png"});

    // The top bar comes before the cup.
    s.productBeforeTopBar = false;
    return s;
}();

}  // namespace

eng::Scene* R5V3::createScene() { return sceneHoldingNew<R5V3>(); }

R5V3* R5V3::create() { return eng::createAutoreleased<R5V3>(); }

const step::DecorationSpec& R5V3::decorationSpec() const { return kSpec; }

void R5V3::buildBackdrop() { backdrop_ = step::buildNightStreetBackdrop(this); }

void R5V3::buildProduct() {
    using step::ProductPart;
    step::ProductLayout layout;
    layout.root = step::name(kCupBackPattern, R5CUP_NO);
    layout.position = kCupPosition;
    layout.scaleMode = 1;
    layout.parts = {ProductPart::picture(step::name(kBallsPattern, flavor_no))};
    // Where pictures overlap, category 5 covers the others, then 2, 4, 3 and 1.
    for (int category : {1, 3, 4, 2, 5}) layout.parts.push_back(ProductPart::slot(category));
    // The front, added after the slots, covers them; the shadow lies behind the cup.
    layout.parts.push_back(ProductPart::picture(step::name(kCupFrontPattern, R5CUP_NO)));
    layout.parts.push_back(ProductPart::picture(kCupShadow, kShadowZ));
    buildProductFrom(layout);
}

void R5V3::onBackKey() {
    // Once the scene is on its way out (Next taken, or this key has acted)
    // a second switch would discard the first.
    if (leaving()) return;
    eng::Scene* levelSelect = LevelScreen::createScene();
    if (!levelSelect) return;
    startLeaving();
    replaceWithFade(kBackKeyFade, levelSelect);
}
