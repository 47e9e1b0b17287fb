#pragma once
// Level 3's decoration step. The cup chosen in the freezing step, holding
// the creams of the three flavours picked there, stands on the circus; five
// tabs bring in the side panels of categories 1..5; a chosen item's picture,
// drawn for the cup, goes on it and into R3DECO_NO. Items 3 to 5 of every
// category can be locked behind a video offer (DEC_ITEM_VIEW3,
// "R3V3_ItemBtn_C_I"). Next leads to the finale (route 16).
#include <array>

#include "engine/Scene.h"
#include "levels/common/DecorationStep.h"

class R3V3 : public step::DecorationStep {
public:
    static constexpr int kCups = 8;
    static constexpr int kCreams = 3;
    // Where a cup stands (design units) and the point of the cup where its
    // creams, front, shadow and decorations are centred (the cup's units).
    struct CupPlace {
        eng::Vec2 position;
        eng::Vec2 overlay;
    };
    static constexpr std::array<CupPlace, kCups> kCupPlaces = {{
        {{463, 404}, {147, 221}},
        {{432, 414}, {154, 238}},
        {{474, 344}, {236, 188}},
        {{479, 382}, {160, 203}},
        {{452, 427}, {133, 248}},
        {{454, 433}, {130, 249}},
        {{506, 303}, {262, 136}},
        {{444, 362}, {246, 179}},
    }};
    static constexpr int kFrontZ = 5;
    static constexpr int kShadowZ = -1;

    // The place of a cup number (cup 1's outside 1..8).
    static const CupPlace& cupPlace(int cup);

    // The scene is made and set up here: there is no separate create.
    static eng::Scene* createScene();

    R3V3() = default;

protected:
    ~R3V3() override = default;

    const step::DecorationSpec& decorationSpec() const override;
    void buildBackdrop() override;
    void buildProduct() override;
};
