/*
 * Supplies what the shared decoration step asks of one level: the spec of its five tabs, the
 * backdrop and the product. buildProduct only describes the cone as a layout of parts and leaves
 * the building to buildProductFrom.
 */
#include "levels/level4/R4V3.h"

#include "engine/Ref.h"
#include "frame/GameState.h"
#include "frame/SceneFactory.h"
#include "levels/common/Backdrops.h"
#include "levels/common/StepHelpers.h"

namespace {

constexpr const char* kCone = "v4_cone.png";
constexpr const char* kConeFront = "v4_cone_front.png";
constexpr const char* kConeShadow = "v4_cone_shadow.png";
// The three balls of a flavour: the last picture of the cone step's scooping.
constexpr const char* kBallsPattern = "v4_dec_scoop%d_3.png";

const step::DecorationSpec kSpec = step::DecorationStep::fiveTabSpec(
    R4DECO_NO, DEC_ITEM_VIEW4, "R4V3_ItemBtn_%d_%d",
    {"v4_dec_item1_%d.png", "v4_dec_item2_%d.png", "v4_dec_item3_%d.png", "v4_dec_item4_%d.png", "v4_dec_item5_%d.png"});

}  // namespace

eng::Scene* R4V3::createScene() { return sceneHoldingNew<R4V3>(); }

R4V3* R4V3::create() { return eng::createAutoreleased<R4V3>(); }

const step::DecorationSpec& R4V3::decorationSpec() const { return kSpec; }

void R4V3::buildBackdrop() { backdrop_ = step::buildParkBackdrop(this); }

void R4V3::buildProduct() {
    using step::ProductPart;
    step::ProductLayout layout;
    layout.root = kCone;
    layout.position = kConePosition;
    layout.scaleMode = 2;
    // The balls follow flavor_no as it stands when the product is built: flavour 2 shows
    // v4_dec_scoop2_3.png. The item slots are appended after these fixed parts, one for each
    // category, and their order in the list matters.
    layout.parts = {
        ProductPart::picture(kConeFront, kFrontZ),
        ProductPart::picture(kConeShadow, kShadowZ),
        ProductPart::picture(step::name(kBallsPattern, flavor_no)),
    };
    // Where pictures overlap, category 2 covers the others, then 4, 3, 1 and 5.
    for (int category : {5, 1, 3, 4, 2}) layout.parts.push_back(ProductPart::slot(category));
    buildProductFrom(layout);
}
