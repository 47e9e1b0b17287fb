#pragma once
// Playing R2View2 as a player does: each stage by the tap or drag the hint
// hand shows, at the places the nodes stand, with the instruction popup's
// close and a cone from the list in between.
#include <string>

#include "engine/ProgressTimer.h"
#include "engine/Ui.h"
#include "levels/common/StepHelpers.h"
#include "levels/level12/R2View2.h"
#include "tests/levels/test_step_frame_support.h"

namespace steptest {

class R2View2Test : public StepSceneTest {
protected:
    static constexpr int kRoute = 7;
    static constexpr double kTol = 2.0 / 60 + 1e-6;  // two frames
    // From the top-back tap: the popup's close button has scaled in.
    static constexpr double kCloseReady = 4.0;
    // From the close tap: the list is on the screen at 1.5 s, at its right
    // end at 2.5 s, and back at its left end at 3.5 s.
    static constexpr double kListIn = 1.5;
    static constexpr double kListAtRight = 2.5;
    static constexpr double kListBack = 3.5;
    // From an unlocked cone's tap: stage 3 is armed.
    static constexpr double kConeArmed = 3.5;

    R2View2* step() const { return layer<R2View2>(); }

    void enter() {
        enterRoute(kRoute);
        entered = driver.time();
    }
    // The Java side reports a loaded video (LockManage), then the scene is
    // entered.
    void enterWithVideoLoaded() {
        driver.javaEvent("loaded");
        driver.tick();
        enter();
    }

    // ---- the nodes, where a player sees them
    NodeInfo machineTop() const { return one("R2_V2IcMchnUC.png"); }
    NodeInfo machineCap() const { return one("R2_V2IcMchnC.png"); }
    NodeInfo machineBody() const { return one("R2_V2IcMchnB.png"); }
    NodeInfo machineFront() const { return one("R2_V2IcMchnF.png"); }
    NodeInfo handle() const { return one("R2_V2IcMchnH.png"); }
    NodeInfo mixBowl() const { return one("cmn_mbowlb.png"); }
    NodeInfo pourBowl() const { return one("cmn_ubowlb.png"); }
    NodeInfo dropTarget() const { return one("CloseNormal.png"); }
    NodeInfo popup() const { return one("common_popup4.png"); }
    NodeInfo popupClose() const { return one("common_popup_close.png"); }
    NodeInfo cone(int n) const { return one(step::name("R2V2ConeS_%d.png", n)); }
    NodeInfo coneFront(int n) const { return one(step::name("R2UC%dF.png", n)); }
    NodeInfo coneBack(int n) const { return one(step::name("R2UC%dB.png", n)); }
    NodeInfo coneFill(int n) const { return one(step::name("R2UC%d_Use0_%d.png", n, flavor_no)); }
    NodeInfo swirl(int k) const { return one(step::name("R2_CAnim%dF%d.png", k, flavor_no)); }
    NodeInfo coneButton(int n) const { return one(step::name("R2V2_SCone_%i.png", n)); }
    std::vector<NodeInfo> badges() const { return all("videoadbtn.png"); }
    bool badgeShown(int cone) const {
        const auto b = badges();
        return cone >= 1 && static_cast<std::size_t>(cone) <= b.size() && b[cone - 1].visible;
    }
    eng::ui::ScrollView* coneList() const { return step() ? step()->coneList().list() : nullptr; }
    bool listEnabled() const { return coneList() && coneList()->isEnabled(); }
    NodeInfo offerBackdrop() const { return one("BlackBg.png"); }
    eng::Vec2 yes() const { return one("WVidAdPopBtnY.png").worldCenter; }
    eng::Vec2 no() const { return one("WVidAdPopBtnN.png").worldCenter; }

    // Drags the list by its full scroll range so that cones 5 to 8 are in
    // view, and waits for it to settle.
    void scrollConesLeft() {
        const eng::Vec2 from(720, coneButton(1).worldCenter.y);
        driver.drag(from, eng::Vec2(from.x - 1017, from.y), 0.5);
        driver.advance(1.0);
    }

    // Scrolls the list (once it is back at its left end) so that cone n is
    // in view: cones 4 to 6 after a drag of 600, 7 and 8 after the full range.
    void scrollToCone(int n) {
        if (n <= 3) return;
        const float by = n <= 6 ? 600.0f : 1017.0f;
        const eng::Vec2 from(720, coneButton(1).worldCenter.y);
        driver.drag(from, eng::Vec2(from.x - by, from.y), 0.5);
        driver.advance(1.0);
    }

    // ---- the player's moves
    // Drags what lies at `from` onto `to` in one move (the drop happens at
    // that move) and lets go.
    void quickDrag(eng::Vec2 from, eng::Vec2 to) {
        driver.down(from);
        driver.move(to);
        driver.up(to);
    }
    void tapTop() { driver.tap(machineTop().worldCenter); }
    void pourBowlIn() { quickDrag(mixBowl().worldCenter, dropTarget().worldCenter); }
    void tapHandle() { driver.tap(handle().worldCenter); }
    void dragCone(int n) { quickDrag(cone(n).worldCenter, dropTarget().worldCenter); }

    // From the top-back tap: waits for the close button, closes the popup
    // and waits until the list has scrolled back to its left end.
    void closePopupAndWaitForList() {
        const double t0 = driver.time();
        until(t0, kCloseReady);
        driver.tap(popupClose().worldCenter);
        driver.advance(kListBack + kTol);
    }

    // From entering: the three machine stages, the popup and cone `n`
    // (the list scrolled to it); returns once stage `stage` (3 to 6) is
    // armed.
    void reachConeStage(int stage, int n = 1) {
        until(entered, 2.0 + kTol);
        tapTop();
        waitForHint();
        pourBowlIn();
        waitForHint();
        tapTop();
        closePopupAndWaitForList();
        scrollToCone(n);
        driver.tap(coneButton(n).worldCenter);
        waitForHint();
        if (stage > R2View2::kConeToNozzle) {
            dragCone(n);
            waitForHint();
        }
        if (stage > R2View2::kPullHandle) {
            tapHandle();
            waitForHint();
        }
        if (stage > R2View2::kReleaseHandle) {
            tapHandle();
            waitForHint();
        }
    }
    // From entering: returns once stage `stage` (0 to 2) is armed.
    void reachMachineStage(int stage) {
        until(entered, 2.0 + kTol);
        if (stage > R2View2::kTopOff) {
            tapTop();
            waitForHint();
        }
        if (stage > R2View2::kPourBase) {
            pourBowlIn();
            waitForHint();
        }
    }

    // Layer-space point of a design point (exact fit: the ratios are 1).
    static eng::Vec2 design(float x, float y) { return step::scaled(x, y); }

    double entered = 0;
};

}  // namespace steptest
