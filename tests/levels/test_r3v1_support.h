#pragma once
// Playing R3V1 as a player does: after the first hint, each mixing stage by
// the tap or drag the hint hand shows, at the Part's places. The player works
// through any step-scene fixture, so that the frame tests of levels 3 to 5
// can play the step to its end as well.
#include <string>

#include "levels/common/StepHelpers.h"
#include "levels/level3/R3V1.h"
#include "tests/levels/test_step_frame_support.h"

namespace steptest {

class R3V1Player {
public:
    static constexpr int kRoute = 3;

    explicit R3V1Player(StepSceneTest& test) : t_(test) {}

    R3V1* step() const { return t_.layer<R3V1>(); }

    // Enters the step through the router, as the level select does.
    void enter() {
        t_.enterRoute(kRoute);
        entered = t_.driver.time();
    }

    // The hit areas, told apart by their place in the layer.
    NodeInfo hitArea(float x, float y) const { return t_.hitArea(x, y); }
    NodeInfo bowlTarget() const { return hitArea(384, 262); }
    NodeInfo lidTarget() const { return hitArea(639, 441); }
    NodeInfo buttonTarget() const { return hitArea(401, 466); }

    // The image the player puts a finger on for a stage.
    static std::string toolImage(int stage) {
        switch (stage) {
            case R3V1::kPourMilk: return "com_panel_milk_2.png";
            case R3V1::kOpenWhip: return "com_panel_whip_1.png";
            case R3V1::kWhip: return "com_panel_whip_4.png";
            case R3V1::kFirstEgg: return "com_egg_1.png";
            case R3V1::kSecondEgg: return "com_egg_2.png";
            case R3V1::kSalt: return "com_salt_1.png";
            case R3V1::kSugar: return "com_sugar_panel_1.png";
            case R3V1::kBlenderIn: return "com_blender_used_1.png";
            default: return "";
        }
    }
    // Where the player puts a finger on the tool of a stage now.
    eng::Vec2 toolOf(int stage) const {
        if (stage == R3V1::kOpenMilk) return lidTarget().worldCenter;
        if (stage == R3V1::kStartBlender) return buttonTarget().worldCenter;
        return t_.one(toolImage(stage)).worldCenter;
    }
    static bool isTap(int stage) {
        return stage == R3V1::kOpenMilk || stage == R3V1::kOpenWhip || stage == R3V1::kStartBlender;
    }

    // The player's move for a stage: a tap on its target, or a quick drag
    // of its tool onto the bowl (the drop happens at the one move, now).
    void playStage(int stage) {
        const eng::Vec2 from = toolOf(stage);
        if (isTap(stage)) {
            t_.driver.tap(from);
            return;
        }
        const eng::Vec2 to = bowlTarget().worldCenter;
        t_.driver.down(from);
        t_.driver.move(to);
        t_.driver.up(to);
    }
    // The same with a drag of half a second, as a finger moves.
    void dragStage(int stage) {
        if (isTap(stage)) {
            t_.driver.tap(toolOf(stage));
            return;
        }
        t_.driver.drag(toolOf(stage), bowlTarget().worldCenter, 0.5);
    }

    // From entering: the first hint, then every stage before `stage`, each
    // after its hint; returns when the hint of `stage` shows.
    void reachStage(int stage) {
        t_.waitForHint();
        for (int k = 0; k < stage; ++k) {
            playStage(k);
            t_.waitForHint();
        }
    }

    // From entering: every stage, then the blender run, until the step is
    // done (LEVEL_NO is the next route); returns the time it was done.
    double playToEnd() {
        reachStage(R3V1::kStartBlender);
        playStage(R3V1::kStartBlender);
        const double start = t_.driver.time();
        while (LEVEL_NO != R3V1::kEndRoute && t_.driver.time() - start < 20) t_.driver.tick();
        EXPECT_EQ(LEVEL_NO, R3V1::kEndRoute);
        return t_.driver.time();
    }

    double entered = 0;

private:
    StepSceneTest& t_;
};

class R3V1Test : public StepSceneTest {
protected:
    R3V1* step() const { return player.step(); }
    void enter() { player.enter(); }

    R3V1Player player{*this};
};

}  // namespace steptest
