/*
 * Puts the filled cone on the beach and tells the shared decoration step how to dress it. The spec
 * at the top describes four tab categories and the places where choices and unlocks are kept.
 * R2CONE_NO selects the cone's pictures and height, and flavor_no its fill, so both must hold
 * their values before buildProduct runs. The fill and one empty slot sprite per category hang
 * under the front sprite at a negative z, so the front covers them, and decorationSlot hands a
 * slot out by category.
 */
#include "levels/level12/R2View3.h"

#include <iterator>

#include "engine/ProgressTimer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "frame/SceneFactory.h"
#include "levels/common/StepHelpers.h"
#include "toolkit/GeneratorClass.h"

namespace {

constexpr const char* kConeBackPattern = "R2UC%dB.png";   // cone
constexpr const char* kConeFrontPattern = "R2UC%dF.png";  // cone
constexpr const char* kFillPattern = "R2UC%d_Use0_%d.png";  // cone, flavour

const step::DecorationSpec kSpec = [] {
    step::DecorationSpec s;
    s.step.adCalls = {step::AdCall::ShowBannerAdsTop, step::AdCall::HideRectangleBanner};
    s.step.topBar.levelZ = 2;
    s.step.topBar.moreGamesZ = 2;
    s.step.topBar.nextZ = 2;
    s.step.topBar.nextPosition = step::DecorationStep::kNextPosition;
    s.step.rewardHidesRectangleBanner = true;
    s.control = step::DecorationSpec::Control::Tabs;
    // Category 4 uses the art of set 5. The pictures are drawn per cone.
    s.categories = {
        {1, "SP_Btn1.png", 1, 110, "R2UC%d_Use1_%d.png"},
        {2, "SP_Btn2.png", 2, 292, "R2UC%d_Use2_%d.png"},
        {3, "SP_Btn3.png", 3, 475, "R2UC%d_Use3_%d.png"},
        {4, "SP_Btn5.png", 5, 657, "R2UC%d_Use4_%d.png"},
    };
    // Passes the address, not the value: the spec is built at program start, before a cone is
    // chosen, so the number has to be read later through the pointer.
    s.pictureNumber = &R2CONE_NO;
    s.noneOpen = 0;
    s.choices = R2DECO_NO;
    s.choiceCount = std::size(R2DECO_NO);
    s.runUnlocks = DEC_ITEM_VIEW2;
    s.runUnlockCount = std::size(DEC_ITEM_VIEW2);
    s.keyPattern = "R2View3_ItemBtn_%d_%d";
    s.particleFile = "R2DecoP.plist";
    s.entryBusy = 1.5f;
    s.productBeforeTopBar = false;
    return s;
}();

}  // namespace

eng::Scene* R2View3::createScene() { return sceneHoldingNew<R2View3>(); }

R2View3* R2View3::create() { return eng::createAutoreleased<R2View3>(); }

float R2View3::coneY(int cone) {
    // Keeps the index in 0..7: cone 3 reads entry 2, which is 540, while 0 or 9 reads entry 0,
    // which is 490.
    if (cone < 1 || cone > kCones) cone = 1;
    return kConeY[static_cast<std::size_t>(cone - 1)];
}

const step::DecorationSpec& R2View3::decorationSpec() const { return kSpec; }

void R2View3::buildBackdrop() { backdrop_ = step::buildBeachBackdrop(this); }

void R2View3::buildProduct() {
    const eng::Vec2 at = step::scaled(kConeX, coneY(R2CONE_NO));
    coneBack_ = Gen.GetSprite(this, 2, step::name(kConeBackPattern, R2CONE_NO), at);
    coneFront_ = Gen.GetSprite(this, 2, step::name(kConeFrontPattern, R2CONE_NO), at);
    // The fill and the slots are children of the front, so without it there is nothing to hang
    // them on.
    if (!coneFront_) return;

    if (eng::Sprite* image = eng::Sprite::create(step::name(kFillPattern, R2CONE_NO, flavor_no))) {
        fill_ = eng::ProgressTimer::create(image);
        if (fill_) {
            fill_->setType(eng::ProgressTimer::Type::BAR);
            // A midpoint on the bottom edge and a change rate in y alone make the bar grow
            // upwards.
            fill_->setMidpoint(eng::Vec2(0.5f, 0));
            fill_->setBarChangeRate(eng::Vec2(0, 1));
            fill_->setPercentage(kFullFill);
            const eng::Size size = coneBack_ ? coneBack_->getContentSize() : coneFront_->getContentSize();
            fill_->setPosition(eng::Vec2(size.width / 2, size.height / 2));
            coneFront_->addChild(fill_, kBehindFront);
        }
    }
    const eng::Vec2 centre = Gen.GetCenter(coneFront_);
    // Entry 0 of slots_ stays null, so a category number is its own index.
    for (int c = kFirstCategory; c <= kLastCategory; ++c)
        slots_[static_cast<std::size_t>(c)] = Gen.GetSprite(coneFront_, 0, centre, kBehindFront);
}

eng::Sprite* R2View3::decorationSlot(int category) const {
    if (category < kFirstCategory || category > kLastCategory) return nullptr;
    return slots_[static_cast<std::size_t>(category)];
}

eng::Vec2 R2View3::particlePoint() const { return coneBack_ ? coneBack_->getPosition() : eng::Vec2::ZERO; }
