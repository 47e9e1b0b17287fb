#pragma once
// The exit popup, pushed over a step scene or the finale (which stays paused
// beneath it). Yes leaves for the level select through the screen router,
// No and the back key close it, More opens the more-apps page. While it is
// up every sound is paused and the rectangle banner replaces the top banner.
//
// The backdrop's opacity is the armed flag: kArmed while Yes, No or the back
// key may act, kSpent once one of them has. Each of the three acts once.
#include "engine/Events.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class Ad_Popup : public eng::Layer {
public:
    static constexpr int kArmed = 255;
    static constexpr int kSpent = 254;
    // Where the More button goes while more-games buttons are switched off.
    static constexpr eng::Vec2 kOffScreen{100000, 100000};

    static eng::Scene* createScene();
    static Ad_Popup* create();
    bool init() override;

    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);
    void onKeyReleased(eng::KeyCode key, eng::Event* event);

    // Nothing calls it.
    void go_lvl_screen();

    eng::Sprite* backdrop() const { return bg; }
    eng::Sprite* yesButton() const { return yesBtn; }
    eng::Sprite* noButton() const { return noBtn; }
    eng::Sprite* moreButton() const { return moreBtn; }

    Ad_Popup() = default;

protected:
    ~Ad_Popup() override;

private:
    bool armed() const;
    void pressYes();
    void pressNo();
    void pressMore();

    eng::Sprite* bg = nullptr;
    eng::Sprite* veil = nullptr;
    eng::Sprite* msg = nullptr;
    eng::Sprite* yesBtn = nullptr;
    eng::Sprite* noBtn = nullptr;
    eng::Sprite* moreBtn = nullptr;
};
