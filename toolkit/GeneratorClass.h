#pragma once
// The sprite-and-action toolkit and the screen router, called on the one
// process-wide instance `Gen`. Every operation acts only on its arguments and
// on the scale ratios of the shared game state; the instance itself is never
// set up, shown or added to a scene.
//
// Scale mode of the sprite factories: 2 scales by (SCALE_RATIO_X,
// SCALE_RATIO_Y), 1 by SCALE_RATIO, any other value leaves the scale at 1.
// Positions are used as given (callers apply the ratios to design
// coordinates themselves).
#include <string>

#include "engine/Scene.h"
#include "engine/Sprite.h"

class GeneratorClass : public eng::Layer {
public:
    // The hint hand.
    static constexpr const char* kHintHandImage = "Indication.png";
    static constexpr int kHintHandTag = 101;
    static constexpr int kHintHandZ = 100;
    // Where a new hand waits, off screen, until its delay has passed.
    static constexpr eng::Vec2 kHintHandParking{485645, 9585};
    static constexpr eng::Vec2 kDragHintAnchor{0.2f, 0.9f};
    static constexpr eng::Vec2 kTapHintAnchor{0.4f, 0.9f};
    // Repetitions of a hint cycle per block (five blocks) and of the
    // attention pulse: far longer than any scene lasts.
    static constexpr unsigned kLongRepeat = 99999;
    static constexpr int kHintBlocks = 5;

    GeneratorClass() = default;

    // ---- sprite factories -------------------------------------------------
    // Order: create, add to the parent (at z when given), place, set the
    // opacity (when given), scale by mode. Null when the parent is null or
    // the sprite cannot be made; the parent owns the sprite.
    eng::Sprite* GetSprite(eng::Node* parent);
    eng::Sprite* GetSprite(eng::Node* parent, int mode, eng::Vec2 position);
    eng::Sprite* GetSprite(eng::Node* parent, int mode, eng::Vec2 position, int z);
    eng::Sprite* GetSprite(eng::Node* parent, int mode, const std::string& file, eng::Vec2 position);
    eng::Sprite* GetSprite(eng::Node* parent, int mode, const std::string& file, eng::Vec2 position, int z);
    eng::Sprite* GetSprite(eng::Node* parent, int mode, const std::string& file, eng::Vec2 position, int z,
                           int opacity);
    eng::Sprite* GetSprite(eng::Node* parent, int mode, char const* file, eng::Vec2 position);
    eng::Sprite* GetSprite(eng::Node* parent, int mode, char const* file, eng::Vec2 position, int z);
    eng::Sprite* GetSprite(eng::Node* parent, int mode, char const* file, eng::Vec2 position, int z, int opacity);

    // Half the node's content size: its centre in its own space.
    eng::Vec2 GetCenter(eng::Node* node);

    // ---- pulses --------------------------------------------------------------
    // Press pulse: stops the node's actions, scales to SCALE_RATIO x (s + 0.1)
    // in 0.2 s, then to SCALE_RATIO x s in 0.2 s.
    void PressButton(eng::Node* node, float s);
    // The same without the ratio: s + 0.1, then s.
    void PressButtonC(eng::Node* node, float s);
    // Attention pulse, leaving running actions alone: after `delay`,
    // 99999 times [wait 0.2 s, to SCALE_RATIO x (s + 0.1) in 0.2 s, to
    // SCALE_RATIO x s in 0.2 s].
    void PressButton(eng::Node* node, float s, float delay);

    // ---- hint hands ------------------------------------------------------------
    // Drag hint: a new hand in `parent`; after `delay`, five blocks of 99999
    // times [placed at `from`, move to `to` in 0.8 s, wait 0.3 s]. Returns
    // the hand (null when the parent is null).
    eng::Sprite* SetMoveInstruction(eng::Node* parent, eng::Vec2 from, eng::Vec2 to, float delay);
    // Tap hint: a new hand; after `delay`, five blocks of 99999 times [placed
    // at `at`, scale to 1.1 x the ratios in 0.3 s, back in 0.3 s, wait 0.2 s].
    eng::Sprite* SetScaleInstruction(eng::Node* parent, eng::Vec2 at, float delay);
    // Removes the parent's first hint hand (tag 101) and stops its actions.
    void ClearInstruction(eng::Node* parent);

    // ---- the screen router -------------------------------------------------------
    // Replaces the running scene by the scene that LEVEL_NO names in the
    // route table (toolkit/RouteTable.h), under its fade; writes LEVEL for
    // the step routes 1..15; codes outside 0..17 do nothing.
    void replaceScreen();

    const char* typeName() const override { return "GeneratorClass"; }
};

// The one toolkit instance. Built at load and intentionally never destroyed,
// so nothing runs at process end that could reach engine singletons already
// gone.
extern GeneratorClass& Gen;
