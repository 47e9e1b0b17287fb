#pragma once
// What the four menu scenes share: the video-channel icon, the icon-ad frame
// and the icon-ad check, the squash pulse of the title and the level select,
// sound effects at the volume of the sound switch, numbered asset names and
// the listener registration of a scene layer.
#include <string>

#include "engine/Events.h"
#include "toolkit/SceneInput.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace menus {

// Opacity of a button that still answers a tap, and of one already used.
inline constexpr int kButtonReady = 255;
inline constexpr int kButtonSpent = 254;

// Where the icon-ad frame waits, off screen, while no icon ad is shown.
inline constexpr eng::Vec2 kIconAdFrameParking{68500, 90};
// Where a more-games button goes (before the scale ratios) when more games
// are switched off: far off screen.
inline constexpr eng::Vec2 kMoreGamesParking{685685, 170170};

// The icon-ad rectangle (design units, centred on the given point).
inline constexpr float kIconAdSize = 100;

// The video-channel icon: "Icon_YT.png" at `position` (not scaled by the
// ratios), z 12, scale 0.7, pulsing forever between 0.7 and 0.8.
eng::Sprite* addVideoChannelIcon(eng::Node* layer, eng::Vec2 position);

// The icon-ad frame "Ad_Icon.png": parked off screen, z 10; it grows to 1.3
// and then beats (1.2, 1.3, a 2 s rest) without end.
eng::Sprite* addIconAdFrame(eng::Node* layer);

// The icon-ad check of the title, the level select and the between-levels
// scene: when the Java side has an icon ad ready, the frame moves to
// `framePosition` and the ad is shown centred on `adCentre`; otherwise the
// icon ad is hidden.
void showIconAdIfReady(eng::Sprite* frame, eng::Vec2 framePosition, eng::Vec2 adCentre);

// A tap on a ready video-channel icon: the icon is spent (so the page opens
// once per visit), clicks, dips to 0.9 and back to 1.0, and the maker's
// video-channel page opens in the system browser. Returns false, doing
// nothing, when the icon is null or already spent.
bool openVideoChannel(eng::Sprite* icon);

// The squash pulse of the title and the level select, run beside whatever
// the node is already doing: to (SCALE_RATIO_X, 0.75 x SCALE_RATIO_Y) in
// 0.1 s, then to (SCALE_RATIO_X, 0.85 x SCALE_RATIO_Y) in 0.2 s.
void squashPulse(eng::Node* node);

// Plays a sound effect once at the volume of the sound switch (MUSIC).
int playEffect(const std::string& file);

// An asset name from a pattern holding one "%d" (the game's one name
// formatter, toolkit/NameFormat.h).
std::string numbered(const char* pattern, int n);

// Whether a point in `node`'s parent space lies in the node's bounding box
// (a node scaled to 0 has an empty box and is never hit).
bool hits(const eng::Node* node, eng::Vec2 pointInParent);

using scene_input::listenToKeys;
using scene_input::listenToTouches;

}  // namespace menus
