#pragma once
// The night-street backdrop of level 5, shown by its three step scenes and
// by the finale. Built in one call on a layer (every piece at z 0, in draw
// order: sky, nine stars, building lights, moon, first street light, the two
// cars, second street light, table); the end-of-set-up scales come from a
// second call made after the scene's other nodes.
#include <array>

#include "engine/Node.h"
#include "engine/Sprite.h"

struct NightStreetBackdrop {
    static constexpr int kStarCount = 9;
    // Where each star is made before it is placed.
    static constexpr eng::Vec2 kStarParking{100000, 100000};

    eng::Sprite* sky = nullptr;  // "R5_BG.png", the tall piece
    std::array<eng::Sprite*, kStarCount> stars{};
    eng::Sprite* buildingLights = nullptr;
    eng::Sprite* moon = nullptr;
    eng::Sprite* streetLight1 = nullptr;
    eng::Sprite* car2 = nullptr;  // drives left to right
    eng::Sprite* car1 = nullptr;  // drives right to left
    eng::Sprite* streetLight2 = nullptr;
    eng::Sprite* table = nullptr;  // "R2Table.png", the front piece
};

// Adds the night-street pieces to `layer` and starts their animations (all
// run until the scene goes). A null layer builds nothing.
NightStreetBackdrop buildNightStreetBackdrop(eng::Node* layer);

// The end-of-set-up scales: the sky to vertical scale 1.3; the table to
// 1.18, moved to (384, 200) scaled. Missing pieces are skipped.
void finishNightStreetBackdrop(const NightStreetBackdrop& backdrop);
