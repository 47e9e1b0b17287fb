/*
 * Puts the chosen cup on the circus backdrop and tells the shared decoration step which buttons
 * and pictures to use. The base class gets the specification, the backdrop and the product through
 * the three overrides, while the cup number and the flavours come from the shared game state. The
 * product is only described here, as a layout of parts that buildProductFrom turns into nodes.
 */
#include "levels/level3/R3V3.h"

#include "engine/Ref.h"
#include "frame/GameState.h"
#include "frame/SceneFactory.h"
#include "levels/common/BackdropCircus.h"
#include "levels/common/StepHelpers.h"

namespace {

constexpr const char* kCupPattern = "v3_use_cup_%d.png";            // cup
constexpr const char* kFrontPattern = "v3_use_cup_%d_front.png";    // cup
constexpr const char* kShadowPattern = "v3_use_cup_%d_shadow.png";  // cup
constexpr const char* kCreamPattern = "v3_use_cream%d_pos%d_%d.png";  // cup, position, flavour

const step::DecorationSpec kSpec = [] {
    // Every cup has its own 25 pictures.
    step::DecorationSpec s = step::DecorationStep::fiveTabSpec(
        R3DECO_NO, DEC_ITEM_VIEW3, "R3V3_ItemBtn_%d_%d",
        {"v3_dec_cup%d_item1_%d.png", "v3_dec_cup%d_item2_%d.png", "v3_dec_cup%d_item3_%d.png",
         "v3_dec_cup%d_item4_%d.png", "v3_dec_cup%d_item5_%d.png"});
    // A pointer, not a copy: kSpec is filled once at program start, before a cup is chosen, so the
    // number has to be read later.
    s.pictureNumber = &RM_CUP_NO;
    return s;
}();

}  // namespace

eng::Scene* R3V3::createScene() {
    return sceneHoldingMade([] { return eng::createAutoreleased<R3V3>(); });
}

const R3V3::CupPlace& R3V3::cupPlace(int cup) {
    if (cup < 1 || cup > kCups) cup = 1;
    return kCupPlaces[static_cast<std::size_t>(cup - 1)];
}

const step::DecorationSpec& R3V3::decorationSpec() const { return kSpec; }

void R3V3::buildBackdrop() { backdrop_ = step::buildCircusBackdrop(this); }

void R3V3::buildProduct() {
    using step::ProductPart;
    const int cup = RM_CUP_NO;
    const CupPlace& place = cupPlace(cup);
    step::ProductLayout layout;
    layout.root = step::name(kCupPattern, cup);
    layout.position = place.position;
    layout.scaleMode = 2;
    layout.overlay = place.overlay;
    // The creams' flavour index counts from 1: with kCreams at 3, position 1 reads
    // SELECTED_FLAVOUR[3], position 2 entry 2 and position 3 entry 1.
    layout.parts = {
        ProductPart::picture(step::name(kFrontPattern, cup), kFrontZ),
        ProductPart::picture(step::name(kShadowPattern, cup), kShadowZ),
    };
    // Cream position 1 takes the flavour picked last, position 3 the first.
    for (int position = 1; position <= kCreams; ++position)
        layout.parts.push_back(
            ProductPart::picture(step::name(kCreamPattern, cup, position, SELECTED_FLAVOUR[kCreams + 1 - position])));
    // Where pictures overlap, category 2 covers the others, then 4, 3, 1 and 5.
    for (int category : {5, 1, 3, 4, 2}) layout.parts.push_back(ProductPart::slot(category));
    buildProductFrom(layout);
}
