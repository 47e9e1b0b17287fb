#pragma once
// Level 5's decoration step. The cup chosen in the freezing step, with three
// balls of the level's flavour, stands on the night street; five tabs bring
// in the side panels of categories 1..5; a chosen item's picture (the same
// for every cup and flavour) goes into the cup, under its front, and into
// R5DECO_NO. Items 3 to 5 of every category can be locked behind a video
// offer (DEC_ITEM_VIEW5, "R5V3_ItemBtn_C_I"). Next leads to the finale
// (route 16). The back key goes straight to the level select.
#include "engine/Scene.h"
#include "levels/common/DecorationStep.h"

class R5V3 : public step::DecorationStep {
public:
    static constexpr eng::Vec2 kCupPosition{395, 435};
    static constexpr int kShadowZ = -1;
    static constexpr float kBackKeyFade = 0.5f;

    static eng::Scene* createScene();
    static R5V3* create();

    R5V3() = default;

protected:
    ~R5V3() override = default;

    const step::DecorationSpec& decorationSpec() const override;
    void buildBackdrop() override;
    void buildProduct() override;
    // A 0.5 s fade to the level select, in every state of the scene; no
    // route code is written and no exit popup shows.
    void onBackKey() override;
};
