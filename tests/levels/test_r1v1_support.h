#pragma once
// Playing R1V1 as a player does: close the intro popup once it is up, tap a
// flavour once the list has arrived, then each mixing stage by the tap or
// drag the hint hand shows, at the Part's places.
#include <string>

#include "levels/common/StepHelpers.h"
#include "levels/level12/R1V1.h"
#include "tests/levels/test_step_frame_support.h"

namespace steptest {

class R1V1Test : public StepSceneTest {
protected:
    // From set-up: the intro popup is up at 1.5 s and its close button at 3 s.
    static constexpr double kCloseReady = 3.0;
    // From the close tap: the list is in and enabled 3 s later.
    static constexpr double kListReady = 3.0;

    R1V1* step() const { return layer<R1V1>(); }

    void enter(int route = 1) {
        enterRoute(route);
        entered = driver.time();
    }

    eng::Vec2 closeButton() const { return one("common_popup_close.png").worldCenter; }
    eng::Vec2 flavourButton(int n) const { return one(step::name("common_flavor_panel_%i.png", n)).worldCenter; }
    eng::ui::ScrollView* flavourList() const { return step() ? step()->flavourList().list() : nullptr; }
    bool listEnabled() const { return flavourList() && flavourList()->isEnabled(); }

    // The hit areas, told apart by their place in the layer.
    NodeInfo hitArea(float x, float y) const {
        for (const NodeInfo& n : all("CloseNormal.png"))
            if (near(n.position, step::scaled(x, y))) return n;
        ADD_FAILURE() << "no hit area at " << x << "," << y;
        return NodeInfo{};
    }
    NodeInfo bowlTarget() const { return hitArea(384, 262); }
    NodeInfo blenderTarget() const { return hitArea(401, 466); }
    NodeInfo lidTarget() const { return hitArea(639, 441); }

    // Waits for the close button, taps it, waits for the list.
    void openFlavourList() {
        until(entered, kCloseReady + 2 * kFrame);
        driver.tap(closeButton());
        driver.advance(kListReady + 2 * kFrame);
    }


    // Opens the list, taps flavour `n` and waits for the first hint.
    void startMixing(int n = 1) {
        openFlavourList();
        driver.tap(flavourButton(n));
        waitForHint();
    }

    // Where the player puts a finger on the tool of a stage now.
    eng::Vec2 toolOf(int stage) const {
        switch (stage) {
            case R1V1::kOpenMilk: return lidTarget().worldCenter;
            case R1V1::kPourMilk: return one("com_panel_milk_2.png").worldCenter;
            case R1V1::kOpenWhisk: return one("com_panel_whip_1.png").worldCenter;
            case R1V1::kWhisk: return one("com_panel_whip_4.png").worldCenter;
            case R1V1::kFirstEgg: return one("com_egg_1.png").worldCenter;
            case R1V1::kSecondEgg: return one("com_egg_2.png").worldCenter;
            case R1V1::kFlavour: return one(step::name("com_panel_fav_%i.png", flavor_no)).worldCenter;
            case R1V1::kSalt: return one("com_salt_1.png").worldCenter;
            case R1V1::kSugar: return one("com_sugar_panel_1.png").worldCenter;
            case R1V1::kBlenderIn: return one("com_blender_used_1.png").worldCenter;
            case R1V1::kStartBlender: return blenderTarget().worldCenter;
            default: return eng::Vec2();
        }
    }
    static bool isTap(int stage) {
        return stage == R1V1::kOpenMilk || stage == R1V1::kOpenWhisk || stage == R1V1::kStartBlender;
    }

    // The player's move for a stage: a tap on its target, or a quick drag
    // of its tool onto the bowl (the drop happens at the one move, now).
    void playStage(int stage) {
        const eng::Vec2 from = toolOf(stage);
        if (isTap(stage)) {
            driver.tap(from);
            return;
        }
        const eng::Vec2 to = bowlTarget().worldCenter;
        driver.down(from);
        driver.move(to);
        driver.up(to);
    }
    // The same with a drag of half a second, as a finger moves.
    void dragStage(int stage) {
        if (isTap(stage)) {
            driver.tap(toolOf(stage));
            return;
        }
        driver.drag(toolOf(stage), bowlTarget().worldCenter, 0.5);
    }

    // From entering: flavour `n`, then every stage before `stage`, each
    // after its hint; returns when the hint of `stage` shows.
    void reachStage(int stage, int flavour = 1) {
        startMixing(flavour);
        for (int k = 0; k < stage; ++k) {
            playStage(k);
            waitForHint();
        }
    }

    double entered = 0;
};

}  // namespace steptest
