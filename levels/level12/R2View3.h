#pragma once
// Level 2's decoration step. The cone filled in the cone step stands on the
// beach; four categories 1..4 of five items each come from four tabs at the
// bottom of the screen, each bringing in its side panel; a chosen item's
// picture (drawn for the cone) goes on the cone and into R2DECO_NO. Items 3
// to 5 of every category can be locked behind a video offer
// (DEC_ITEM_VIEW2, "R2View3_ItemBtn_C_I"). Next leads to the finale (route
// 16).
#include <array>

#include "engine/Scene.h"
#include "levels/common/DecorationStep.h"

namespace eng {
class ProgressTimer;
class Sprite;
}  // namespace eng

class R2View3 : public step::DecorationStep {
public:
    static constexpr int kFirstCategory = 1;
    static constexpr int kLastCategory = 4;
    static constexpr int kCones = 8;
    static constexpr float kConeX = 384;
    // The cone's height on the screen, by cone 1..8 (design units).
    static constexpr std::array<float, kCones> kConeY = {490, 525, 540, 485, 535, 520, 505, 530};
    static constexpr float kFullFill = 100;
    static constexpr int kBehindFront = -1;  // the fill and the decorations, under the cone front

    static eng::Scene* createScene();
    static R2View3* create();

    // The cone's height for a cone number (cone 1's outside 1..8).
    static float coneY(int cone);

    eng::Sprite* coneBack() const { return coneBack_; }
    eng::Sprite* coneFront() const { return coneFront_; }

    R2View3() = default;

protected:
    ~R2View3() override = default;

    const step::DecorationSpec& decorationSpec() const override;
    void buildBackdrop() override;
    void buildProduct() override;
    eng::Sprite* decorationSlot(int category) const override;
    eng::Vec2 particlePoint() const override;

private:
    eng::Sprite* coneBack_ = nullptr;
    eng::Sprite* coneFront_ = nullptr;
    eng::ProgressTimer* fill_ = nullptr;
    std::array<eng::Sprite*, kLastCategory + 1> slots_{};  // by category 1..4
};
