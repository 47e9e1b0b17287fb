#pragma once
// The animated backdrops of the step scenes, each built by one function and
// shared by every scene that shows it. A builder adds the backdrop's pieces
// to the layer (z 0, in order) with their endless animations, and returns
// which pieces get the vertical scales of the end of set-up.
//
//   street: level 1's steps.          beach: level 2's steps.
//   park:   level 4's steps, and level 1's first two steps during level 4's
//           detour.
#include <optional>
#include <vector>

#include "engine/Types.h"

namespace eng {
class Node;
class SkeletonAnimation;
class Sprite;
}  // namespace eng

namespace step {

struct Backdrop {
    static constexpr float kBackScaleY = 1.3f;
    static constexpr float kFrontScaleY = 1.18f;

    // Every piece added to the layer, in creation order.
    std::vector<eng::Node*> pieces;
    // Pieces whose vertical scale becomes 1.3 at the end of set-up.
    std::vector<eng::Node*> backPieces;
    // The front piece (street front, table): vertical scale 1.18, and moved
    // to `frontMovesTo` (scaled) when set.
    eng::Node* front = nullptr;
    std::optional<eng::Vec2> frontMovesTo;

    // The end-of-set-up scales and the front's move.
    void applyFinalScale() const;
};

// The street: back, bus (with two wheels), car (with two wheels), scooter
// (with two wheels), middle, front.
Backdrop buildStreetBackdrop(eng::Node* layer);
// The beach: sky and sea, three clouds, still water, fish, water waves,
// surfer, flyer, two leaves, hut, table.
Backdrop buildBeachBackdrop(eng::Node* layer);
// The park: the skeletons "view", "boy2", "boy 1" and "girl1" playing "Idle",
// the three walkers' walks, and the front table.
Backdrop buildParkBackdrop(eng::Node* layer);

}  // namespace step
