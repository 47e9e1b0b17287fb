#pragma once
// Small helpers shared by the step scenes: asset names built from patterns,
// design-space positions, sound effects at the sound switch's volume, a
// sound that remembers its id, frame animations and hit tests that are safe
// with zero scales.
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Types.h"
#include "toolkit/NameFormat.h"

namespace eng {
class Action;
class ActionInterval;
class Node;
}  // namespace eng

namespace step {

// Where nodes go when they leave the screen for good.
inline constexpr eng::Vec2 kFarAway{100000, 100000};

// Opacity values that carry a button's state (a handler tests the exact value).
inline constexpr int kOpacityReady = 255;    // the button may act
inline constexpr int kOpacityPressed = 254;  // pressed, or armed for a second action
inline constexpr int kOpacitySpent = 250;    // used up

// ---- asset names ----------------------------------------------------------
// An asset name or settings key from a pattern and its integer numbers, by
// the game's one name formatter (toolkit/NameFormat.h): bounded, into a
// string of whatever length it needs.
template <class... Args>
std::string name(const char* pattern, Args... args) {
    static_assert((std::is_integral_v<Args> && ...), "name patterns take integer numbers");
    return name_format::format(pattern, {static_cast<int>(args)...});
}

// The names `pattern` gives for first..last (a one-number pattern), in order.
std::vector<std::string> names(const char* pattern, int first, int last);
// The same for a two-number pattern with a fixed first number:
// pattern(fixed, first) .. pattern(fixed, last).
std::vector<std::string> names(const char* pattern, int fixed, int first, int last);

// ---- positions ---------------------------------------------------------------
// A design-space point scaled by (SCALE_RATIO_X, SCALE_RATIO_Y).
eng::Vec2 scaled(float x, float y);
// The mean of SCALE_RATIO_X and SCALE_RATIO_Y.
float meanRatio();
// A node's position expressed in the space of `space` (e.g. the layer).
eng::Vec2 positionIn(const eng::Node* node, const eng::Node* space);

// ---- hit tests ------------------------------------------------------------------
// True when the point (in the node's parent space) lies in the node's
// bounding box. Null nodes and boxes of zero width or height (a node at
// scale 0) contain nothing.
bool boxContains(const eng::Node* node, eng::Vec2 point);
// True when the bounding boxes of two nodes meet (touching edges count).
// Both boxes are taken in their own parents' spaces, so the nodes should
// share a parent or parents with the same transform.
bool boxesMeet(const eng::Node* a, const eng::Node* b);
// True when the touch's world position, converted into `space`, lies in the
// bounding box of `node`, a child of `space`. A singular `space` (scale 0)
// contains nothing.
bool worldPointHits(const eng::Node* space, const eng::Node* node, eng::Vec2 world);

// ---- sounds ----------------------------------------------------------------------
// Plays a sound effect once at volume MUSIC; returns its id.
int playEffect(const std::string& file);
// The action that plays a sound effect once (an instant step of a sequence).
eng::Action* playing(const std::string& file);
// `action` together with a sound effect that starts with it.
eng::Action* withSound(const std::string& file, eng::Action* action);

// A sound the scene keeps so that it can stop it later (a loop, or a long
// effect). The id is -1 while nothing is kept.
class KeptSound {
public:
    // Plays `file` (looping or once) at volume MUSIC and keeps its id. A sound
    // already kept is left playing: the scene stops it by its own step.
    void play(const std::string& file, bool loop);
    // Stops the kept sound, if any, and forgets it.
    void stop();
    int id() const { return id_; }
    bool kept() const { return id_ != -1; }

private:
    int id_ = -1;
};

// ---- actions ------------------------------------------------------------------------
// A frame animation over `frames`, `delay` seconds a frame, played `loops`
// times (the last frame stays).
eng::ActionInterval* frames(const std::vector<std::string>& frames, float delay, unsigned loops = 1);

}  // namespace step
