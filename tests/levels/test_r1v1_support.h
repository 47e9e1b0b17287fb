#pragma once
// Playing R1V1 as a player does: close the intro popup once it is up, tap a
// flavour once the list has arrived, then each mixing stage by the tap or
// drag the hint hand shows, at the Part's places.
#include <string>

#include "levels/common/StepHelpers.h"
#include "levels/level12/R1V1.h"
#include "tests/levels/test_mixing_step_support.h"

namespace steptest {

class R1V1Test : public MixingStepTest<R1V1> {
protected:
    void enter(int route = 1) {
        enterRoute(route);
        entered = driver.time();
    }

    NodeInfo bowlTarget() const { return hitArea(384, 262); }
    NodeInfo blenderTarget() const { return hitArea(401, 466); }
    NodeInfo lidTarget() const { return hitArea(639, 441); }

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
};

}  // namespace steptest
