#pragma once
// The action shorthands of the step scenes: one name, one meaning, in every
// scene. A scene writes `using namespace step::act;` in its source and then
// spells its sequences as
//
//   run(tool, seq(moveTo(0.5f, at(559, 475)), rotateTo(0.5f, -95), call([this] { ... })));
//
// Points: at(x, y) is a design point (768 x 1024 units) scaled by
// (SCALE_RATIO_X, SCALE_RATIO_Y) into the layer; an offset written in design
// units is scaled the same way (at(500, 0)). moveTo / moveBy take the point
// or offset as it is, in the moving node's parent space: they never scale.
//
// Every helper that takes a node accepts null and then does nothing (or
// returns a neutral value), so a missing sprite never crashes a sequence.
#include <functional>
#include <string>

#include "engine/Action.h"
#include "engine/Types.h"
#include "levels/common/StepHelpers.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

namespace step::act {

// ---- points -------------------------------------------------------------------
// A design point (or offset) in the layer: x * SCALE_RATIO_X, y * SCALE_RATIO_Y.
inline eng::Vec2 at(float x, float y) { return scaled(x, y); }
inline eng::Vec2 at(eng::Vec2 design) { return scaled(design.x, design.y); }

// ---- actions --------------------------------------------------------------------
inline eng::Action* wait(float seconds) { return eng::DelayTime::create(seconds); }
inline eng::Action* call(std::function<void()> fn) { return eng::CallFunc::create(std::move(fn)); }
inline eng::ActionInterval* moveTo(float seconds, eng::Vec2 to) { return eng::MoveTo::create(seconds, to); }
inline eng::ActionInterval* moveBy(float seconds, eng::Vec2 by) { return eng::MoveBy::create(seconds, by); }
inline eng::ActionInterval* scaleTo(float seconds, float to) { return eng::ScaleTo::create(seconds, to); }
inline eng::ActionInterval* rotateTo(float seconds, float degrees) { return eng::RotateTo::create(seconds, degrees); }
inline eng::ActionInterval* fadeIn(float seconds) { return eng::FadeIn::create(seconds); }
inline eng::ActionInterval* backOut(eng::ActionInterval* a) { return eng::EaseBackOut::create(a); }
inline eng::ActionInterval* backIn(eng::ActionInterval* a) { return eng::EaseBackIn::create(a); }
inline eng::Action* showing() { return eng::Show::create(); }
inline eng::Action* hiding() { return eng::Hide::create(); }
// Steps one after the other, and steps side by side (null steps are left out).
template <class... A>
eng::Action* seq(eng::Action* first, A*... rest) {
    return eng::Sequence::create(first, rest...);
}
template <class... A>
eng::Action* together(eng::Action* first, A*... rest) {
    return eng::Spawn::create(first, rest...);
}
// `action` after `seconds` (the action alone when seconds is 0).
eng::Action* after(float seconds, eng::Action* action);
// A pulse without end: scale to `to` in `half` s and back to 1 in `half` s.
eng::Action* pulsing(float to, float half);

// The sound helpers of StepHelpers.h: playing(file) is the instant step that
// plays a sound, withSound(file, action) an action with a sound at its start.
using step::playing;
using step::withSound;

// ---- nodes ------------------------------------------------------------------------
void run(eng::Node* node, eng::Action* action);
void show(eng::Node* node, bool visible);
void place(eng::Node* node, eng::Vec2 position);
void texture(eng::Sprite* sprite, const std::string& file);
void setOpacityOf(eng::Node* node, int opacity);
// The node's position in its parent (zero for null).
eng::Vec2 positionOf(const eng::Node* node);
// The node's opacity (-1 for null, which no state value equals).
int opacityOf(const eng::Node* node);

}  // namespace step::act
