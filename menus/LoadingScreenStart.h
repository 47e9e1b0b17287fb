#pragma once
// The start scene, the first scene of every app run: a backdrop, a progress
// bar that slides in from the left and fills from 1 to 100 with its number
// above it, slowly (a step every 0.6 s) until the Java side reports an
// interstitial ad ready, then fast (a step every 0.05 s). At 100 it asks for
// the app-open ad, records the launch, and hands over to the title.
#include "engine/Events.h"
#include "engine/Scene.h"
#include "engine/Types.h"

namespace eng {
class Label;
class ProgressTimer;
class Sprite;
}  // namespace eng

class LoadingScreenStart : public eng::Layer {
public:
    static eng::Scene* createScene();
    static LoadingScreenStart* create();
    bool init() override;

    // One step of the bar; the argument is ignored.
    void progress_done(float);
    // The interstitial poll; the argument is ignored.
    void AdLoad(float);

    // The scene claims every touch and does nothing with it; the back key
    // does nothing.
    bool onTouchBegan(eng::Touch*, eng::Event*) { return true; }
    void onTouchMoved(eng::Touch*, eng::Event*) {}
    void onTouchEnded(eng::Touch*, eng::Event*) {}
    void onKeyReleased(eng::KeyCode, eng::Event*) {}

    // Where the bar's layout is anchored, and the times of the fill.
    static constexpr int kBaseX = 140;
    static constexpr int kBaseY = 150;
    static constexpr float kSlideTime = 0.5f;
    static constexpr float kSlowStep = 0.6f;
    static constexpr float kFastStep = 0.05f;
    static constexpr float kPollInterval = 1.0f;
    static constexpr int kFull = 100;

    LoadingScreenStart() = default;

protected:
    ~LoadingScreenStart() override;

private:
    void startFill();

    eng::Size visibleSize;
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* barBack = nullptr;
    eng::ProgressTimer* bar = nullptr;
    eng::Label* numberLabel = nullptr;
    eng::Sprite* loadingAnimation = nullptr;
    int counter = 0;
    bool fast = false;
    bool done = false;
};
