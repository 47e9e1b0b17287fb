#pragma once
// The title scene: a three-part skeletal title animation with two sound
// cues, then a hopping play button that fades to the level select. It also
// holds the sound on/off toggle (the only writer of MUSIC), a more-games
// button, the video-channel icon and the icon ad. The back key ends the app.
#include "engine/Events.h"
#include "engine/Scene.h"

namespace eng {
class SkeletonAnimation;
class Sprite;
}  // namespace eng

class HelloWorld : public eng::Layer {
public:
    static eng::Scene* createScene();
    static HelloWorld* create();
    bool init() override;

    // Starts the play button's endless hop, 5.0 s after set-up.
    void eyeAnimation(float);

    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch*, eng::Event*) {}
    void onTouchEnded(eng::Touch*, eng::Event*) {}
    void onKeyReleased(eng::KeyCode key, eng::Event* event);

    // Times of the title sequence, from set-up.
    static constexpr float kSecondPartAt = 3.5f;
    static constexpr float kThirdPartAt = 5.0f;
    static constexpr float kHopStartsAt = 5.0f;
    static constexpr float kFadeToLevelSelect = 1.0f;

    HelloWorld() = default;

protected:
    ~HelloWorld() override;

private:
    void runTitleSequence();
    void toggleSound();

    eng::SkeletonAnimation* titleAnimation = nullptr;
    eng::Sprite* moreGamesButton = nullptr;
    eng::Sprite* soundToggle = nullptr;
    eng::Sprite* playButton = nullptr;
    eng::Sprite* videoChannelIcon = nullptr;
    eng::Sprite* iconAdFrame = nullptr;
};
