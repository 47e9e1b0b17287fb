#pragma once
// What the tests of the mixing steps that open with an intro popup and a
// flavour list (R1V1, R5V1) share: the popup's close, the flavour list and
// its buttons. (The hit areas and the timed sounds are every step scene's:
// test_step_frame_support.h.)
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Ui.h"
#include "levels/common/StepHelpers.h"
#include "tests/levels/test_step_frame_support.h"

namespace steptest {

template <class Step>
class MixingStepTest : public StepSceneTest {
protected:
    // From set-up: the intro popup is up at 1.5 s and its close button at 3 s.
    static constexpr double kCloseReady = 3.0;
    // From the close tap: the list is in and has scrolled back 3 s later.
    static constexpr double kListReady = 3.0;

    Step* step() const { return layer<Step>(); }

    eng::Vec2 closeButton() const { return one("common_popup_close.png").worldCenter; }
    eng::Vec2 flavourButton(int n) const { return one(step::name("common_flavor_panel_%i.png", n)).worldCenter; }
    eng::ui::ScrollView* flavourList() const { return step() ? step()->flavourList().list() : nullptr; }
    bool listEnabled() const { return flavourList() && flavourList()->isEnabled(); }

    // Waits for the close button (from `entered`), taps it, waits for the list.
    void openFlavourList() {
        until(entered, kCloseReady + 2 * kFrame);
        driver.tap(closeButton());
        driver.advance(kListReady + 2 * kFrame);
    }

    double entered = 0;
};

}  // namespace steptest
