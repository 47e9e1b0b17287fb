#pragma once
// Level 4's decoration step. The waffle cone with three balls of the
// level's flavour stands in the park; five tabs bring in the side panels of
// categories 1..5; a chosen item's picture (the same for every flavour) goes
// on the cone and into R4DECO_NO. Items 3 to 5 of every category can be
// locked behind a video offer (DEC_ITEM_VIEW4, "R4V3_ItemBtn_C_I"). Next
// leads to the finale (route 16).
#include "engine/Scene.h"
#include "levels/common/DecorationStep.h"

class R4V3 : public step::DecorationStep {
public:
    static constexpr eng::Vec2 kConePosition{384, 387};
    static constexpr int kFrontZ = 5;
    static constexpr int kShadowZ = -1;

    static eng::Scene* createScene();
    static R4V3* create();

    R4V3() = default;

protected:
    ~R4V3() override = default;

    const step::DecorationSpec& decorationSpec() const override;
    void buildBackdrop() override;
    void buildProduct() override;
};
