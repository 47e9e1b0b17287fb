#pragma once
// Playing R3V2 as a player does: each stage by the tap or drag its hint
// shows, on the nodes the scene puts on screen, in the layer's 0.85-scaled
// world; the flavours picked from the list once it has come in, scrolling
// it with the finger when a flavour lies outside the view.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Ui.h"
#include "levels/common/StepHelpers.h"
#include "levels/level3/R3V2.h"
#include "tests/levels/test_step_frame_support.h"

namespace steptest {

class R3V2Test : public StepSceneTest {
protected:
    static constexpr double kSlack = 3.0 / 60;  // a few frames of scheduling

    R3V2* step() const { return layer<R3V2>(); }

    void enter() {
        enterRoute(8);
        entered = driver.time();
    }

    // ---- where things are
    eng::Vec2 world(eng::Vec2 layerPoint) const {
        R3V2* s = step();
        return s ? s->convertToWorldSpace(layerPoint) : layerPoint;
    }
    static eng::Vec2 design(float x, float y) { return step::scaled(x, y); }
    eng::Vec2 targetCentre() const { return world(step()->target()->getPosition()); }

    // ---- waiting
    double waitFor(const std::function<bool()>& ready, double limit = 15, const char* what = "condition") {
        const double start = driver.time();
        while (!ready() && driver.time() - start < limit) driver.tick();
        EXPECT_TRUE(ready()) << "no " << what << " within " << limit << " s";
        return driver.time() - start;
    }
    double waitForHint(double limit = 15) { return waitFor([this] { return hintShown(); }, limit, "hint"); }
    // The popup's close button is up: fully grown and pulsing.
    double waitForClose(double limit = 15) {
        return waitFor(
            [this] {
                R3V2* s = step();
                return s && s->popupClose() && s->popupClose()->getScaleX() >= 1.0f &&
                       s->popup()->getScaleX() == 1.0f;
            },
            limit, "close button");
    }
    // A list has come in and stopped moving.
    double waitForList(eng::ui::ScrollView* list, double limit = 15) {
        return waitFor(
            [list] {
                return list && std::abs(list->getPositionX()) < 0.01f && list->getNumberOfRunningActions() == 0 &&
                       !list->isAutoScrolling() && !list->isDragging();
            },
            limit, "list");
    }
    eng::ui::ScrollView* flavourList() const { return step() ? step()->flavourList().list() : nullptr; }
    eng::ui::ScrollView* cupList() const { return step() ? step()->cupList().list() : nullptr; }

    // ---- moves
    void quickDrag(eng::Vec2 from, eng::Vec2 to) {
        driver.down(from);
        driver.move(to);
        driver.up(to);
    }
    // Taps item n of a list, first scrolling it with the finger until the
    // item lies inside the view.
    void tapItem(eng::ui::ScrollView* list, eng::ui::Button* button) {
        ASSERT_NE(list, nullptr);
        ASSERT_NE(button, nullptr);
        const eng::Rect view = list->viewRectInWorld();
        for (int tries = 0; tries < 6; ++tries) {
            const eng::Vec2 c = centre(button);
            const float left = view.getMinX() + 60, right = view.getMaxX() - 60;
            if (c.x >= left && c.x <= right) break;
            const float y = view.getMidY();
            const float by = c.x > right ? -(c.x - view.getMidX()) : (view.getMidX() - c.x);
            const float from = view.getMidX();
            driver.down(eng::Vec2(from, y));
            for (int i = 1; i <= 8; ++i) driver.move(eng::Vec2(from + by * static_cast<float>(i) / 8, y));
            driver.up(eng::Vec2(from + by, y));
            driver.advance(0.3);
        }
        driver.tap(centre(button));
    }
    void tapFlavour(int n) { tapItem(flavourList(), step()->flavourList().button(n)); }
    void tapCup(int n) { tapItem(cupList(), step()->cupList().button(n)); }

    // The player's move for stages 1 to 4 (the stage's hint is shown).
    void playStage(int k) {
        R3V2* s = step();
        switch (k) {
            case R3V2::kBowlStage: quickDrag(centre(s->mainBowl()), targetCentre()); break;
            case R3V2::kSwitchOnStage:
            case R3V2::kSwitchOffStage: driver.tap(targetCentre()); break;
            case R3V2::kSpoonStage: {
                // Into the machine, then (the target has moved) over the small bowl.
                driver.down(centre(s->spoon()));
                driver.move(targetCentre());
                driver.move(targetCentre());
                driver.up(targetCentre());
                break;
            }
            case R3V2::kPanel2Stage: driver.tap(centre(s->flavourPanel(2))); break;
            case R3V2::kPanel3Stage: driver.tap(centre(s->flavourPanel(3))); break;
            case R3V2::kDropperStage: quickDrag(centre(s->flavourPanel(1)), targetCentre()); break;
            case R3V2::kNextDropperStage: quickDrag(centre(s->flavourPanel(s->currentBowl())), targetCentre()); break;
            case R3V2::kStirStage: stir(R3V2Test::kStirMoves); break;
            case R3V2::kBowlTapStage: driver.tap(centre(s->smallBowl(s->currentBowl()))); break;
            case R3V2::kPanel2BackStage:
            case R3V2::kPanel3BackStage: driver.tap(centre(s->flavourPanel(s->currentBowl()))); break;
            case R3V2::kPour1Stage:
            case R3V2::kPour2Stage:
            case R3V2::kPour3Stage:
                quickDrag(centre(s->trayBowl(k - R3V2::kPour1Stage + 1)), world(s->tray(1)->getPosition()));
                break;
            case R3V2::kTray3Stage:
            case R3V2::kTray2Stage:
            case R3V2::kTray1Stage: quickDrag(centre(s->tray(20 - k)), targetCentre()); break;
            case R3V2::kFridgeSwitchStage: driver.tap(centre(s->fridgeSwitch())); break;
            case R3V2::kDialStage: driver.tap(centre(s->timerDial())); break;
            case R3V2::kPlate1Stage:
            case R3V2::kPlate2Stage:
            case R3V2::kPlate3Stage:
                quickDrag(centre(s->plate(s->trayIndex())), world(s->tray(1)->getPosition()));
                break;
            case R3V2::kScrapeStage: quickDrag(centre(s->scoopPanel()), targetCentre()); break;
            case R3V2::kBallStage: quickDrag(centre(s->scoop()), targetCentre()); break;
            default: driver.tap(targetCentre()); break;  // the switch and the fridge door
        }
    }
    static constexpr int kStirMoves = 100;
    // `moves` stirring moves with the probe (80 left of, 100 below the
    // finger) inside the target, the finger kept down from the spoon on.
    void stir(int moves, bool lift = true) {
        R3V2* s = step();
        driver.down(centre(s->mixingSpoon()));
        stirMoves(moves);
        if (lift) driver.up(world(s->target()->getPosition() + design(80, 100)));
    }
    void stirMoves(int moves) {
        R3V2* s = step();
        const eng::Vec2 c = s->target()->getPosition() + design(80, 100);
        for (int i = 0; i < moves; ++i) driver.move(world(c + eng::Vec2((i % 2) ? 5.0f : -5.0f, 0)));
    }

    // ---- playing on
    bool closeUp() const {
        R3V2* s = step();
        return s && s->popup()->getScaleX() == 1.0f && s->popupClose()->getScaleX() >= 1.0f &&
               s->popupClose()->getOpacity() == R3V2::kCloseReady;
    }
    static bool listUp(eng::ui::ScrollView* list) {
        return list && std::abs(list->getPositionX()) < 0.01f && list->getNumberOfRunningActions() == 0 &&
               !list->isAutoScrolling() && !list->isDragging() && list->isEnabled();
    }
    // Plays on as the hints and popups ask, picking `flavours` and `cup`,
    // until `stage` takes input (its hint shows), or to the end of the step
    // with stage 0.
    void playUntil(int stage, std::vector<int> flavours = {1, 2, 3}, int cup = 1, double limit = 200) {
        const double start = driver.time();
        while (driver.time() - start < limit) {
            R3V2* s = step();
            if (!s) return;
            const bool flavoursUp = s->pickedCount() < R3V2::kBowls && listUp(flavourList());
            const bool cupsUp = s->scoopsDone() == 0 && s->stage() < R3V2::kScrapeStage && listUp(cupList()) &&
                                s->fridgeDoor() == R3V2::kDoorClosedForGood;
            if (!hintShown() && !closeUp() && !flavoursUp && !cupsUp) {
                if (stage == 0 && LEVEL_NO == R3V2::kNextRoute) return;
                driver.tick();
                continue;
            }
            if (stage != 0 && s->stage() == stage && hintShown()) return;
            if (closeUp()) {
                driver.tap(centre(s->popupClose()));
            } else if (flavoursUp) {
                for (int f : flavours) tapFlavour(f);
            } else if (cupsUp) {
                tapCup(cup);
            } else {
                playStage(s->stage());
            }
            driver.tick();
        }
        ADD_FAILURE() << "stage " << stage << " not reached within " << limit << " s";
    }
    // From entering: plays stages 1 to 4 and returns with the first popup's
    // close button up.
    void reachFirstPopup() {
        waitForHint();
        for (int k = R3V2::kBowlStage; k <= R3V2::kSpoonStage; ++k) {
            ASSERT_EQ(step()->stage(), k);
            playStage(k);
            if (k < R3V2::kSpoonStage) waitFor([this, k] { return step()->stage() > k && hintShown(); }, 15, "next stage");
        }
        waitForClose();
    }
    // ... closes the popup and waits for the flavour list.
    void reachFlavourList() {
        reachFirstPopup();
        driver.tap(centre(step()->popupClose()));
        waitForList(flavourList());
    }

    // ---- what happened
    NodeInfo hand() const {
        for (const NodeInfo& h : hands())
            if (h.position.x < 10000 && h.position.y < 5000) return h;
        return NodeInfo{};
    }
    std::vector<int> stops(std::size_t from = 0) const {
        std::vector<int> out;
        const auto& ev = driver.recorder().events();
        for (std::size_t i = from; i < ev.size(); ++i)
            if (ev[i].kind == EventKind::SoundStop) out.push_back(ev[i].soundId);
        return out;
    }
    std::vector<Event> praise(std::size_t from = 0) const {
        std::vector<Event> out;
        const auto& ev = driver.recorder().events();
        for (std::size_t i = from; i < ev.size(); ++i)
            if (ev[i].kind == EventKind::SoundPlay && ev[i].name.rfind("vac_snd_", 0) == 0) out.push_back(ev[i]);
        return out;
    }
    std::vector<Event> stored(const std::string& key, std::size_t from = 0) const {
        std::vector<Event> out;
        const auto& ev = driver.recorder().events();
        for (std::size_t i = from; i < ev.size(); ++i)
            if (ev[i].kind == EventKind::StoreInt && ev[i].name == key) out.push_back(ev[i]);
        return out;
    }
    std::vector<NodeInfo> particles() const { return all("ToolFin_5.plist"); }

    double entered = 0;
};

}  // namespace steptest
