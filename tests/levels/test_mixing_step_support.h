#pragma once
// What the tests of the mixing steps that open with an intro popup and a
// flavour list (R1V1, R5V1) share: the popup's close, the flavour list and
// its buttons, the invisible hit areas told apart by their place, and the
// check of every sound a stage plays at its time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Ui.h"
#include "levels/common/StepHelpers.h"
#include "tests/levels/test_step_frame_support.h"

namespace steptest {

// A sound expected at a time after a tap or a drop.
struct TimedSound {
    double at;         // seconds after the tap or the drop
    const char* file;  // "praise" for a random "vac_snd_N.mp3"
};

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

    // The hit areas, told apart by their place in the layer.
    NodeInfo hitArea(float x, float y) const {
        for (const NodeInfo& n : all("CloseNormal.png"))
            if (near(n.position, step::scaled(x, y))) return n;
        ADD_FAILURE() << "no hit area at " << x << "," << y;
        return NodeInfo{};
    }

    // Waits for the close button (from `entered`), taps it, waits for the list.
    void openFlavourList() {
        until(entered, kCloseReady + 2 * kFrame);
        driver.tap(closeButton());
        driver.advance(kListReady + 2 * kFrame);
    }

    // Every sound played since `from` up to `t0 + upTo` is one of `want`,
    // each at its time after t0 (within `tolerance`) and at volume 1, and
    // every one of `want` is played.
    void expectSounds(std::size_t from, double t0, double upTo, const std::vector<TimedSound>& want,
                      double tolerance) const {
        std::vector<Event> played;
        const auto& events = driver.recorder().events();
        for (std::size_t i = from; i < events.size(); ++i)
            if (events[i].kind == EventKind::SoundPlay && events[i].time <= t0 + upTo + tolerance)
                played.push_back(events[i]);
        std::vector<bool> used(played.size(), false);
        for (const TimedSound& w : want) {
            bool found = false;
            for (std::size_t i = 0; i < played.size() && !found; ++i) {
                if (used[i] || std::abs(played[i].time - (t0 + w.at)) > tolerance) continue;
                const bool praise = std::string(w.file) == "praise";
                const bool match = praise ? played[i].name.rfind("vac_snd_", 0) == 0 : played[i].name == w.file;
                if (match && played[i].volume == 1.0f) used[i] = found = true;
            }
            EXPECT_TRUE(found) << w.file << " at +" << w.at;
        }
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_TRUE(used[i]) << "unexpected " << played[i].name << " at +" << played[i].time - t0;
    }

    double entered = 0;
};

}  // namespace steptest
