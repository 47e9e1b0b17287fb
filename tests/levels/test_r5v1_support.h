#pragma once
// Playing R5V1 as a player does: close the intro popup once it is up, tap a
// flavour once the list has come in, then each stage of the base by the tap
// or drag the hint hand shows; then the fruit (the pan onto the bowl, or each
// fruit onto the board, the knife along its guide lines and the board onto
// the bowl), the jar and its button.
#include <algorithm>
#include <string>
#include <vector>

#include "levels/common/StepHelpers.h"
#include "levels/level5/R5V1.h"
#include "tests/levels/test_mixing_step_support.h"

namespace steptest {

// The fruit of each flavour as a player finds it: how many fruits to cut,
// the guide lines of each (layer space, right to left) and how many cut
// fruits end on the board. Flavours 3 and 8 tip their pan instead.
struct FruitPlay {
    int fruits = 0;                     // fruits to cut (0: the pan is tipped in)
    std::vector<float> lines;           // the guide lines' x, in cutting order
    int cutFruitsShown = 0;
};

inline FruitPlay fruitPlayOf(int flavour) {
    switch (flavour) {
        case 1: return {2, {640, 605, 570}, 2};
        case 2: return {2, {630, 570}, 2};
        case 4: return {2, {590}, 2};
        case 5: return {2, {615, 550}, 2};
        case 6: return {1, {625, 540}, 1};
        case 7: return {1, {660, 565}, 1};
        default: return {0, {}, 0};
    }
}

class R5V1Test : public MixingStepTest<R5V1> {
protected:
    static constexpr float kLineY = 280;  // the guide lines' height

    void enter() {
        enterRoute(5);
        entered = driver.time();
    }

    // A point of the layer's space where it shows on screen (the layer is
    // squeezed to 0.85 of its height).
    eng::Vec2 onScreen(eng::Vec2 layerPoint) const {
        return step() ? step()->convertToWorldSpace(layerPoint) : layerPoint;
    }
    eng::Vec2 onScreen(float x, float y) const { return onScreen(eng::Vec2(x, y)); }

    NodeInfo bowlTarget() const { return hitArea(384, 262); }
    NodeInfo buttonTarget() const { return hitArea(401, 466); }
    NodeInfo lidTarget() const { return hitArea(639, 441); }
    // The knife tip and the board target: the two hit areas at z 200.
    std::vector<NodeInfo> overlays() const {
        std::vector<NodeInfo> out;
        for (const NodeInfo& n : all("CloseNormal.png"))
            if (n.z == 200) out.push_back(n);
        return out;
    }
    NodeInfo knifeTip() const {
        for (const NodeInfo& n : overlays())
            if (n.visible) return n;
        ADD_FAILURE() << "no knife tip";
        return NodeInfo{};
    }
    NodeInfo boardTarget() const {
        for (const NodeInfo& n : overlays())
            if (!n.visible) return n;
        ADD_FAILURE() << "no board target";
        return NodeInfo{};
    }

    NodeInfo pan() const { return one(step::name("R5V1PanP_%d.png", flavor_no)); }
    NodeInfo board() const { return one("R5ChopB.png"); }
    NodeInfo knifePanel() const { return one("R5KnifeP.png"); }
    NodeInfo knife() const { return one("R5KnifeU.png"); }
    NodeInfo jar() const { return one("com_blender_used_1.png"); }

    // Drags the list until flavour `n`'s button is in view, then taps it.
    void tapFlavour(int n) {
        for (int tries = 0; tries < 4; ++tries) {
            const eng::Vec2 at = flavourButton(n);
            if (at.x >= 60 && at.x <= 708) break;
            const float dx = std::clamp(at.x - 384, -600.0f, 600.0f);
            driver.drag(eng::Vec2(384, at.y), eng::Vec2(384 - dx, at.y), 0.5);
            driver.advance(0.5);
        }
        driver.tap(flavourButton(n));
    }

    // Opens the list, taps flavour `n` and waits for the first hint.
    void startBase(int n = 1) {
        openFlavourList();
        tapFlavour(n);
        waitForHint();
    }

    // Where the player puts a finger on the tool of a stage now.
    eng::Vec2 toolOf(int stage) const {
        switch (stage) {
            case R5V1::kOpenMilk: return lidTarget().worldCenter;
            case R5V1::kPourMilk: return one("R5PMilk_2.png").worldCenter;
            case R5V1::kOpenWhip: return one("com_panel_whip_1.png").worldCenter;
            case R5V1::kWhip: return one("com_panel_whip_4.png").worldCenter;
            case R5V1::kEssence: return one("com_panel_fav_9.png").worldCenter;
            case R5V1::kSugar: return one("com_sugar_panel_1.png").worldCenter;
            case R5V1::kFruit: return pan().worldCenter;
            case R5V1::kJar: return jar().worldCenter;
            case R5V1::kBlenderButton: return buttonTarget().worldCenter;
            default: return eng::Vec2();
        }
    }
    static bool isTap(int stage) {
        return stage == R5V1::kOpenMilk || stage == R5V1::kOpenWhip || stage == R5V1::kBlenderButton;
    }
    // Where a stage's tool is dropped.
    eng::Vec2 targetOf(int stage) const {
        if (stage == R5V1::kFruit && fruitPlayOf(flavor_no).fruits > 0) return boardTarget().worldCenter;
        return bowlTarget().worldCenter;
    }

    // The player's move for a stage: a tap on its target, or a quick drag
    // of its tool onto its target (the drop happens at the one move).
    void playStage(int stage) {
        const eng::Vec2 from = toolOf(stage);
        if (isTap(stage)) {
            driver.tap(from);
            return;
        }
        const eng::Vec2 to = targetOf(stage);
        driver.down(from);
        driver.move(to);
        driver.up(to);
    }

    // From entering: flavour `flavour`, then every stage before `stage`,
    // each after its hint (the fruit as a whole); returns when the hint of
    // `stage` shows.
    void reachStage(int stage, int flavour = 1) {
        startBase(flavour);
        for (int k = 0; k < stage; ++k) {
            if (k == R5V1::kFruitDone) continue;
            if (k == R5V1::kFruit) {
                playFruit();
                continue;
            }
            playStage(k);
            waitForHint();
        }
    }

    // ---- the knife and the board
    // The finger (on screen) that puts the knife tip on the guide line at x
    // (design units; the tip's offset scales with the screen).
    eng::Vec2 fingerForLine(float lineX) const { return onScreen(step::scaled(lineX + 30, kLineY - 150)); }
    // Takes the knife and cuts along the guide line at x.
    void cutAt(float lineX) {
        driver.down(knifePanel().worldCenter);
        driver.move(fingerForLine(lineX));
        driver.up(fingerForLine(lineX));
    }
    // Lays the current fruit on the board and cuts it along all its lines,
    // each cut after the knife's hint has come back.
    void cutOneFruit() {
        playStage(R5V1::kFruit);
        waitForHint();
        for (float x : fruitPlayOf(flavor_no).lines) {
            cutAt(x);
            waitForHint();
        }
    }
    // The board onto the bowl.
    void tipBoard() {
        driver.down(board().worldCenter);
        driver.move(boardTarget().worldCenter);
        driver.up(boardTarget().worldCenter);
    }
    // The whole fruit stage of the chosen flavour, from the stage-7 hint to
    // the stage-9 hint.
    void playFruit() {
        const FruitPlay fp = fruitPlayOf(flavor_no);
        if (fp.fruits == 0) {
            playStage(R5V1::kFruit);
            waitForHint();
            return;
        }
        for (int k = 0; k < fp.fruits; ++k) cutOneFruit();
        tipBoard();
        waitForHint();
    }
};

}  // namespace steptest
