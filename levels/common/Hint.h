#pragma once
// The hint of a stage: what the hint hand shows next. One type for every
// stage engine (byte flags, stage number, tool states) and every scene.
//
//   Hint::tap(point)      a tap hint pulsing at `point`
//   Hint::drag(from, to)  a drag hint moving from `from` to `to`
//   Hint::none()          no hand (a popup's close, a stage the scene hints itself)
//
// Points are in the layer's space (scale design points with act::at). A
// scene usually builds its hint when the hand is due, so the points are
// read at that moment (a tool's current position, a target that has moved).
//
// showHint(layer, hint, delay) adds the hand to `layer` through the toolkit
// (GeneratorClass::SetScaleInstruction / SetMoveInstruction on Gen); the
// hand appears `delay` seconds later and loops until a tap clears it
// (Gen.ClearInstruction). It adds a hand: the caller clears the old one
// first when one may still be there.
#include "engine/Types.h"

namespace eng {
class Node;
}  // namespace eng

namespace step {

struct Hint {
    enum class Kind { None, Tap, Drag };
    Kind kind = Kind::None;
    eng::Vec2 at;        // tap hint point (layer space)
    eng::Vec2 from, to;  // drag hint (layer space)

    static Hint none() { return Hint{}; }
    static Hint tap(eng::Vec2 point) { return Hint{Kind::Tap, point, {}, {}}; }
    static Hint drag(eng::Vec2 from, eng::Vec2 to) { return Hint{Kind::Drag, {}, from, to}; }
    bool shows() const { return kind != Kind::None; }
};

// Adds the hint's hand to `layer`, showing after `delay` seconds (nothing for
// Hint::none() or a null layer).
void showHint(eng::Node* layer, const Hint& hint, float delay);
// Removes the hand from `layer`, if one is there.
void clearHint(eng::Node* layer);

}  // namespace step
