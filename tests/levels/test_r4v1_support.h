#pragma once
// Playing R4V1 as a player does: each of the thirteen stages by the drag or
// tap its hint hand shows, at the places where the tools stand.
#include <string>
#include <vector>

#include "levels/common/StepHelpers.h"
#include "levels/level4/R4V1.h"
#include "tests/levels/test_step_frame_support.h"

namespace steptest {

class R4V1Test : public StepSceneTest {
public:
    static constexpr double kTol = 2.0 / 60 + 1e-6;  // two frames
    // A knife cut takes 0.7 s (0.5 s down, 0.2 s back).
    static constexpr double kCutTime = 0.7;

protected:

    R4V1* step() const { return layer<R4V1>(); }

    // Enters the step through the router, as the level select does.
    void enter() {
        enterRoute(4);
        entered = driver.time();
    }

    // The two invisible targets, in the order the step made them.
    NodeInfo bowlTarget() const { return one("CloseNormal.png", 0); }
    NodeInfo sideTarget() const { return one("CloseNormal.png", 1); }
    // The knife, whichever picture it shows.
    NodeInfo knife() const {
        const auto first = all("v4_use_knife1.png");
        return first.empty() ? one("v4_use_knife2.png") : first.front();
    }

    // The node a pick test looks at, as it is now.
    NodeInfo nodeOf(R4V1::PickNo pick) const {
        switch (pick) {
            case R4V1::kPickEgg1: return one("com_egg_1.png");
            case R4V1::kPickEgg2: return one("com_egg_2.png");
            case R4V1::kPickSugarPanel: return one("com_sugar_panel_1.png");
            case R4V1::kPickKnifePanel: return one("v4_panel_knife.png");
            case R4V1::kPickKnifeCut: return knife();
            case R4V1::kPickButterPlate: return one("v4_butter_plate.png");
            case R4V1::kPickCardamomSpoon: return one("v4_spoon_used.png");
            case R4V1::kPickCornstarchSpoon: return one("v4_conscrach_spoon.png");
            case R4V1::kPickFlavourPanel: return panel();
            case R4V1::kPickFlourSpoon: return one("v4_spoon_flour.png");
            case R4V1::kPickFilter: return one("v4_filter.png");
            case R4V1::kPickBlender: return blender();
            case R4V1::kPickButton: return sideTarget();
            default: return NodeInfo{};
        }
    }
    // Where the player puts a finger for a pick test now.
    eng::Vec2 spotOf(R4V1::PickNo pick) const { return nodeOf(pick).worldCenter; }
    NodeInfo panel() const {
        const auto shown = all("com_panel_fav_9.png");
        return shown.empty() ? one("com_panel_fav_9_1.png") : shown.front();
    }
    NodeInfo blender() const {
        for (const char* image : {"com_blender_used_1.png", "com_blender_used_2.png", "com_blender_used_3.png",
                                  "com_blender_used.png"})
            if (const auto b = all(image); !b.empty()) return b.front();
        ADD_FAILURE() << "no blender";
        return NodeInfo{};
    }

    // The pick that starts a stage, and where its tool is dropped (none for
    // a tap).
    static R4V1::PickNo pickOf(int stage) {
        switch (stage) {
            case R4V1::kEgg1: return R4V1::kPickEgg1;
            case R4V1::kEgg2: return R4V1::kPickEgg2;
            case R4V1::kSugar: return R4V1::kPickSugarPanel;
            case R4V1::kKnife: return R4V1::kPickKnifePanel;
            case R4V1::kCutting: return R4V1::kPickKnifeCut;
            case R4V1::kButter: return R4V1::kPickButterPlate;
            case R4V1::kCardamom: return R4V1::kPickCardamomSpoon;
            case R4V1::kFlavour: return R4V1::kPickFlavourPanel;
            case R4V1::kCornstarch: return R4V1::kPickCornstarchSpoon;
            case R4V1::kFlour: return R4V1::kPickFlourSpoon;
            case R4V1::kFilter: return R4V1::kPickFilter;
            case R4V1::kBlender: return R4V1::kPickBlender;
            default: return R4V1::kPickButton;
        }
    }
    static bool isTap(int stage) {
        return stage == R4V1::kCutting || stage == R4V1::kFilter || stage == R4V1::kButton;
    }
    static bool toSide(int stage) { return stage == R4V1::kKnife || stage == R4V1::kFlour; }
    eng::Vec2 dropSpot(int stage) const {
        return (toSide(stage) ? sideTarget() : bowlTarget()).worldCenter;
    }

    // One go of a stage: a tap, or a quick drag of its tool onto its target
    // (the drop at the one move, now). Stage 5 is one cut.
    void playOnce(int stage) {
        const eng::Vec2 from = spotOf(pickOf(stage));
        if (isTap(stage)) {
            driver.tap(from);
            return;
        }
        const eng::Vec2 to = dropSpot(stage);
        driver.down(from);
        driver.move(to);
        driver.up(to);
    }
    // How many goes a stage takes.
    static int goesOf(int stage) {
        switch (stage) {
            case R4V1::kCutting: return R4V1::kCuts;
            case R4V1::kCornstarch: return R4V1::kCornstarchSpoonfuls;
            case R4V1::kFlour: return R4V1::kFlourSpoonfuls;
            default: return 1;
        }
    }
    // The whole stage: every go, each after the hint or cut before it; returns
    // when the next stage's hint shows (or, after the button, at once).
    void playStage(int stage) {
        const int goes = goesOf(stage);
        for (int g = 0; g < goes; ++g) {
            playOnce(stage);
            if (stage == R4V1::kButton) return;
            if (stage == R4V1::kCutting && g + 1 < goes) {
                driver.advance(kCutTime + kTol);
                continue;
            }
            waitForHint();
        }
    }
    // From entering: every stage before `stage`; returns when the hint of
    // `stage` shows.
    void reachStage(int stage) {
        waitForHint();
        for (int k = R4V1::kEgg1; k < stage; ++k) playStage(k);
        ASSERT_EQ(step()->stage(), stage);
    }

    double entered = 0;
};

}  // namespace steptest
