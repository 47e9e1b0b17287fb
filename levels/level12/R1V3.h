#pragma once
// Level 1's decoration step. The cup made in the freezing step stands on the
// street; six categories 0..5 of five items each come from a scrolling list
// of category buttons at the bottom, each bringing in its side panel; a
// chosen item's picture goes on the cup and into R1DECO_NO. Items 3 to 5 of
// every category can be locked behind a video offer (DEC_ITEM_VIEW1,
// "R1V3_ItemBtn_C_I"). Next leads to the finale (route 16).
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "levels/common/DecorationStep.h"

namespace eng {
class Sprite;
}

class R1V3 : public step::DecorationStep {
public:
    static constexpr int kCategories = 6;  // numbered 0..5
    // Decorations stand this far above the centre of the cup back.
    static constexpr float kPictureRaise = 27;
    static constexpr eng::Vec2 kCupPosition{420, 335};

    static eng::Scene* createScene();
    static R1V3* create();

    // Touch-event callback of the six category buttons (touch ended only).
    void flavor_btn_pressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    eng::Sprite* cupBack() const { return productRoot(); }

    R1V3() = default;

protected:
    ~R1V3() override = default;

    const step::DecorationSpec& decorationSpec() const override;
    void buildBackdrop() override;
    void buildProduct() override;
    void placePicture(eng::Sprite* slot) const override;
    eng::ui::Widget::TouchCallback categoryButtonCallback() override;
};
