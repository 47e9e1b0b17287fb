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

// The decoration picture of item i, by category.
constexpr std::array<const char*, R1V3::kCategories> kPicturePatterns = {
    "R1D_Use0_%d.png", "R1D_Use1_%d.png", "R1D_Use2_%d.png",
    "R1D_Use3_%d.png", "R1D_Use4_%d.png", "R1D_Use5_%d.png",
};

// One piece of the cup, in draw order from back to front: an image, or the
// decoration layer of a category.
struct CupPiece {
    enum Kind { Balls, Decoration, CupFront, CupTop } kind;
    int category = -1;
};
constexpr std::array<CupPiece, 9> kCupOrder = {{
    {CupPiece::Balls},
    {CupPiece::Decoration, 1},
    {CupPiece::Decoration, 3},
    {CupPiece::Decoration, 4},
    {CupPiece::Decoration, 2},
    {CupPiece::Decoration, 5},
    {CupPiece::CupFront},
    {CupPiece::Decoration, 0},
    {CupPiece::CupTop},
}};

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
        {0, "S_MBtn1.png", 0}, {1, "SP_Btn1.png", 1}, {2, "SP_Btn2.png", 2},
        {3, "SP_Btn3.png", 3}, {4, "SP_Btn4.png", 4}, {5, "SP_Btn5.png", 5},
    };
    s.noneOpen = -1;
    s.choices = R1DECO_NO;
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

void R1V3::buildProduct() {
    cupBack_ = Gen.GetSprite(this, 1, kCupBack, step::scaled(kCupPosition.x, kCupPosition.y));
    if (!cupBack_) return;
    const eng::Vec2 centre = Gen.GetCenter(cupBack_);
    for (const CupPiece& piece : kCupOrder) {
        switch (piece.kind) {
            case CupPiece::Balls: Gen.GetSprite(cupBack_, 0, step::name(kBallsPattern, flavor_no), centre); break;
            case CupPiece::CupFront: Gen.GetSprite(cupBack_, 0, step::name(kCupFrontPattern, R1CUP_NO), centre); break;
            case CupPiece::CupTop: Gen.GetSprite(cupBack_, 0, kCupTop, centre); break;
            case CupPiece::Decoration:
                if (piece.category >= 0 && piece.category < kCategories)
                    slots_[static_cast<std::size_t>(piece.category)] = Gen.GetSprite(cupBack_, 0, centre);
                break;
        }
    }
}

eng::Sprite* R1V3::decorationSlot(int category) const {
    if (category < 0 || category >= kCategories) return nullptr;
    return slots_[static_cast<std::size_t>(category)];
}

std::string R1V3::pictureFor(int category, int item) const {
    if (category < 0 || category >= kCategories) return std::string();
    return step::name(kPicturePatterns[static_cast<std::size_t>(category)], item);
}

void R1V3::placePicture(eng::Sprite* slot) const {
    if (!slot || !cupBack_) return;
    const eng::Size size = cupBack_->getContentSize();
    slot->setPosition(eng::Vec2(size.width / 2, size.height / 2 + kPictureRaise));
}

eng::Vec2 R1V3::particlePoint() const { return cupBack_ ? cupBack_->getPosition() : eng::Vec2::ZERO; }

eng::ui::Widget::TouchCallback R1V3::categoryButtonCallback() {
    return [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { flavor_btn_pressed(sender, type); };
}

void R1V3::flavor_btn_pressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    categoryButtonPressed(sender, type);
}
