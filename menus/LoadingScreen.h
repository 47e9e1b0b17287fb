#pragma once
// The between-levels scene, reached from the finale's Next button: a short
// skeletal loading animation over a rectangle banner; it frees cached engine
// data, asks for the store review prompt on later launches (once a visit)
// and, 4.5 s after it opens, starts the first step of the level after the
// one WHICHLEVEL_NO records. It starts that step itself, without the screen
// router, and has no keyboard listener.
#include "engine/Events.h"
#include "engine/Scene.h"

namespace eng {
class SkeletonAnimation;
class Sprite;
}  // namespace eng

class LoadingScreen : public eng::Layer {
public:
    static constexpr float kNextLevelAt = 4.5f;
    static constexpr float kPurgeAt = 1.5f;
    static constexpr float kReviewFirstAt = 1.0f;
    static constexpr float kReviewInterval = 0.2f;
    static constexpr float kLevelFade = 1.0f;

    static eng::Scene* createScene();
    static LoadingScreen* create();
    bool init() override;

    // Starts the next level, 4.5 s after set-up.
    void replaceScreen(float);
    // Asks for the review prompt when allowed, at most once a visit.
    void rateusMethod(float);

    // Touches are claimed and do nothing but drag the icon-ad frame.
    bool onTouchBegan(eng::Touch*, eng::Event*) { return true; }
    void onTouchMoved(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch*, eng::Event*) {}

    LoadingScreen() = default;

protected:
    ~LoadingScreen() override;

private:
    eng::SkeletonAnimation* loadingAnimation = nullptr;
    eng::Sprite* videoChannelIcon = nullptr;
    eng::Sprite* iconAdFrame = nullptr;
    bool reviewAsked = false;
};
