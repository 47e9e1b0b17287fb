#pragma once
// The fruit of level 5's mixing step, by flavour 1..8: how many fruits lie on
// the pan, how many pieces the knife cuts each into, where the pieces lie
// and where the guide lines for the knife stand (layer space, design units),
// and where the cut fruits lie on the chopping board (the board's own space).
//
// Flavours with no cuts (3 and 8) tip their pan straight into the bowl; the
// others lay each fruit on the board and cut it along its guide lines, line
// 1 (the rightmost) first, so the fruit is cut from its right end. Line c
// separates piece c from piece c + 1, so a fruit cut into n pieces has n - 1
// lines.
#include <array>
#include <cstddef>

#include "engine/Types.h"

namespace r5v1 {

inline constexpr int kFlavours = 8;
inline constexpr int kMaxPanFruits = 5;
inline constexpr int kMaxPieces = 4;
inline constexpr int kMaxLines = kMaxPieces - 1;
inline constexpr int kMaxCutFruits = 2;

struct FruitLook {
    int panFruits = 0;  // fruits on the pan
    int pieces = 0;     // pieces per fruit: 0 for a pan tipped in whole
    eng::Vec2 piecesAt;                                 // where the cut pieces lie
    std::array<eng::Vec2, kMaxLines> lines{};           // guide lines 1..pieces-1
    int cutFruits = 0;                                  // cut fruits shown on the board
    std::array<eng::Vec2, kMaxCutFruits> cutFruitAt{};  // on the board

    int lineCount() const { return pieces > 1 ? pieces - 1 : 0; }
};

// Index 0 is unused; 1..8 are the flavours.
inline constexpr std::array<FruitLook, kFlavours + 1> kFruit{{
    {},
    {2, 4, {590, 296}, {{{640, 280}, {605, 280}, {570, 280}}}, 2, {{{120, 85}, {270, 85}}}},
    {2, 3, {590, 261}, {{{630, 280}, {570, 280}}}, 2, {{{135, 75}, {340, 75}}}},
    {2, 0, {}, {}, 0, {}},
    {2, 2, {578, 306}, {{{590, 280}}}, 2, {{{130, 85}, {315, 85}}}},
    {2, 3, {582, 285}, {{{615, 280}, {550, 280}}}, 2, {{{120, 85}, {315, 85}}}},
    {1, 3, {585, 308}, {{{625, 280}, {540, 280}}}, 1, {{{280, 75}}}},
    {1, 3, {601, 288}, {{{660, 280}, {565, 280}}}, 1, {{{280, 75}}}},
    {4, 0, {}, {}, 0, {}},
}};

// The flavour's fruit (the empty look outside 1..8).
inline const FruitLook& fruitOf(int flavour) {
    return kFruit[(flavour >= 1 && flavour <= kFlavours) ? static_cast<std::size_t>(flavour) : 0];
}

// Flavours whose pan is tipped whole into the bowl.
inline bool tipsPan(int flavour) { return fruitOf(flavour).pieces == 0; }

// How a flavour that tips its pan tips it: how long the pan stays tipped,
// how long it takes to right itself and how long the fruit mix takes to fade
// in. Its fruits slide off one after the other, the first 0.5 s after the
// drop and each next one 0.2 s later.
struct PanTip {
    float tipped = 0;
    float rightIn = 0;
    float mixFadeIn = 0;
};
inline constexpr float kFirstSlide = 0.5f;
inline constexpr float kNextSlide = 0.2f;

inline PanTip panTipOf(int flavour) {
    return flavour == 8 ? PanTip{1.6f, 0.4f, 1.5f} : PanTip{1.2f, 0.3f, 1.0f};
}

}  // namespace r5v1
