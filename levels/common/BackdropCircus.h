#pragma once
// The circus backdrop of level 3, shown by its three step scenes and by the
// finale. Built in one call on a layer (every piece at z 0, scaled by the
// two ratios, in draw order: back, circus with its flag, carousel, coaster,
// gate, front table); the end-of-set-up scales come from a second call made
// after the scene's other nodes, as the scenes do for every backdrop.
#include "engine/Node.h"
#include "engine/Skeleton.h"
#include "engine/Sprite.h"

struct CircusBackdrop {
    eng::Sprite* back = nullptr;        // "v3_bg.png", the tall piece
    eng::Sprite* circus = nullptr;      // "v3_circus.png"
    eng::Sprite* flag = nullptr;        // empty sprite on the circus, frame animation
    eng::Sprite* carousel = nullptr;    // empty sprite, frame animation
    eng::SkeletonAnimation* coaster = nullptr;  // "coster" skeleton playing "Idle"
    eng::Sprite* gate = nullptr;        // "v3_circus_gate.png"
    eng::Sprite* frontTable = nullptr;  // "v3_front_table.png", the front piece
};

// Adds the circus pieces to `layer` and starts their animations (all run
// until the scene goes). A null layer builds nothing.
CircusBackdrop buildCircusBackdrop(eng::Node* layer);

// The end-of-set-up scales: the back to vertical scale 1.3; the front table
// to 1.18, moved to (384, 200) scaled. Missing pieces are skipped.
void finishCircusBackdrop(const CircusBackdrop& backdrop);
