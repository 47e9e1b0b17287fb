#pragma once
// Playing R1V2 as a player does: each stage by the tap or drag the hint hand
// shows, on the nodes the scene puts on screen, in the layer's 0.85-scaled
// world; the cup chosen from the list once it has arrived.
#include <functional>
#include <string>

#include "engine/Ui.h"
#include "levels/common/StepHelpers.h"
#include "levels/level12/R1V2.h"
#include "tests/levels/test_step_frame_support.h"

namespace steptest {

class R1V2Test : public StepSceneTest {
protected:
    R1V2* step() const { return layer<R1V2>(); }

    void enter() {
        enterRoute(6);
        entered = driver.time();
    }

    // ---- where things are
    // World point of a point of the layer's space.
    eng::Vec2 world(eng::Vec2 layerPoint) const {
        R1V2* s = step();
        return s ? s->convertToWorldSpace(layerPoint) : layerPoint;
    }
    static eng::Vec2 design(float x, float y) { return step::scaled(x, y); }
    eng::Vec2 hitDCentre() const { return centre(step()->hitD()); }
    eng::ui::ScrollView* cupList() const { return step() ? step()->cupList().list() : nullptr; }
    eng::Vec2 cupButton(int n) const {
        auto* b = step() ? step()->cupList().button(n) : nullptr;
        return b ? centre(b) : eng::Vec2();
    }

    // ---- waiting
    // Ticks until `ready` holds (at most `limit` seconds); the time waited.
    double waitFor(const std::function<bool()>& ready, double limit = 15, const char* what = "condition") {
        const double start = driver.time();
        while (!ready() && driver.time() - start < limit) driver.tick();
        EXPECT_TRUE(ready()) << "no " << what << " within " << limit << " s";
        return driver.time() - start;
    }
    // Waits up to 15 s (the frame's own waitForHint waits 12).
    double waitForHint(double limit = 15) { return waitFor([this] { return hintShown(); }, limit, "hint"); }
    // The close button of the current popup is up and the stage takes taps.
    double waitForClose(double limit = 15) {
        return waitFor(
            [this] {
                R1V2* s = step();
                return s && !s->stages().busy() && s->popupClose() && s->popupClose()->getScaleX() >= 0.99f;
            },
            limit, "close button");
    }
    // The cup list has arrived and stopped scrolling.
    double waitForCups(double limit = 15) {
        return waitFor(
            [this] {
                eng::ui::ScrollView* l = cupList();
                return l && std::abs(l->getPositionX()) < 0.01f && l->getNumberOfRunningActions() == 0 &&
                       !l->isAutoScrolling();
            },
            limit, "cup list");
    }

    // ---- moves
    // A quick drag: down, one move, up.
    void quickDrag(eng::Vec2 from, eng::Vec2 to) {
        driver.down(from);
        driver.move(to);
        driver.up(to);
    }
    // The spoon onto mound k: the tip (100 left of, 120 below the finger)
    // lands on the mound.
    void spoonfulOnto(int k) {
        R1V2* s = step();
        driver.down(centre(s->spoon()));
        const eng::Vec2 p = s->mound(k)->getPosition() + design(100, 120);
        driver.move(world(p));
        driver.up(world(p));
    }
    // `moves` touch moves inside mound 5, the finger kept down.
    void rubMoves(int moves) {
        R1V2* s = step();
        const eng::Vec2 c = s->mound(R1V2::kMoundCount)->getPosition();
        for (int i = 0; i < moves; ++i) driver.move(world(c + eng::Vec2((i % 2) ? 10.0f : -10.0f, 0)));
    }
    // The scoop's tip (210 left of, 45 below the finger) onto hit area D.
    eng::Vec2 scoopTipOnD() const {
        return world(step()->hitD()->getPosition() + design(210, 45));
    }

    // The player's move for stage k (the hint of k is shown). The cup is
    // chosen separately (chooseCup).
    void playStage(int k) {
        R1V2* s = step();
        switch (k) {
            case R1V2::kBowlStage: quickDrag(centre(s->bowlBack()), centre(s->hitA())); break;
            case R1V2::kMachineOnStage:
            case R1V2::kMachineOffStage: driver.tap(centre(s->hitB())); break;
            case R1V2::kSpoonStage: {
                for (int m = 1; m <= R1V2::kMoundCount; ++m)
                    if (!s->mound(m)->isVisible()) {
                        spoonfulOnto(m);
                        return;
                    }
                break;
            }
            case R1V2::kRubStage: {
                driver.down(centre(s->mound(R1V2::kMoundCount)));
                rubMoves(R1V2::kRubMoves);
                driver.up(centre(s->mound(R1V2::kMoundCount)));
                break;
            }
            case R1V2::kFirstPopupStage:
            case R1V2::kSecondPopupStage: driver.tap(centre(s->popupClose())); break;
            case R1V2::kTrayInStage: quickDrag(centre(s->tray()), hitDCentre()); break;
            case R1V2::kTrayOutStage: {
                driver.down(centre(s->trayInFridge()));
                const eng::Vec2 to = hitDCentre();  // moved by the pick
                driver.move(to);
                driver.up(to);
                break;
            }
            case R1V2::kScrape1Stage:
            case R1V2::kScrape2Stage:
            case R1V2::kScrape3Stage: {
                driver.down(centre(s->scoopPanel()));
                const eng::Vec2 to = scoopTipOnD();  // D may move at the pick
                driver.move(to);
                driver.up(to);
                break;
            }
            case R1V2::kBall1Stage:
            case R1V2::kBall2Stage:
            case R1V2::kBall3Stage: quickDrag(centre(s->scoop()), scoopTipOnD()); break;
            default: driver.tap(hitDCentre()); break;  // the fridge's taps
        }
    }

    // Waits until stage k takes input: its hint, or its close button.
    void waitForStage(int k) {
        if (k == R1V2::kFirstPopupStage || k == R1V2::kSecondPopupStage)
            waitForClose();
        else
            waitForHint();
    }

    // From entering: plays every stage before `stage` (the spoonful stage
    // five times; cup `cup` after the second popup) and returns when `stage`
    // takes input.
    void reachStage(int stage, int cup = 1) {
        waitForStage(R1V2::kBowlStage);
        playStages(R1V2::kBowlStage, stage, cup);
    }
    // With stage `first` taking input: plays `first` up to `stage` (not
    // included) as reachStage does.
    void playStages(int first, int stage, int cup = 1) {
        for (int k = first; k < stage; ++k) {
            const int times = k == R1V2::kSpoonStage ? R1V2::kMoundCount : 1;
            for (int i = 0; i < times; ++i) {
                playStage(k);
                if (k == R1V2::kSecondPopupStage) {
                    waitForCups();
                    driver.tap(cupButton(cup));
                }
                if (k + 1 < R1V2::kStageCount || i + 1 < times) waitForStage(i + 1 < times ? k : k + 1);
            }
        }
    }

    // ---- what happened
    // The first hint hand out of its parking place (an empty info if none).
    NodeInfo hand() const {
        for (const NodeInfo& h : hands())
            if (h.position.x < 10000 && h.position.y < 5000) return h;
        return NodeInfo{};
    }
    // The last play of `file` since `from` (a copy: the recorder's events
    // move as it records more), or nothing.
    std::optional<Event> lastPlay(const std::string& file, std::size_t from = 0) const {
        const auto& ev = driver.recorder().events();
        std::optional<Event> found;
        for (std::size_t i = from; i < ev.size(); ++i)
            if (ev[i].kind == EventKind::SoundPlay && ev[i].name == file) found = ev[i];
        return found;
    }
    // Ids of the sounds stopped one by one since `from`.
    std::vector<int> stops(std::size_t from = 0) const {
        std::vector<int> out;
        const auto& ev = driver.recorder().events();
        for (std::size_t i = from; i < ev.size(); ++i)
            if (ev[i].kind == EventKind::SoundStop) out.push_back(ev[i].soundId);
        return out;
    }
    // The praise clips ("vac_snd_N.mp3", N 1..17) played since `from`.
    std::vector<Event> praise(std::size_t from = 0) const {
        std::vector<Event> out;
        const auto& ev = driver.recorder().events();
        for (std::size_t i = from; i < ev.size(); ++i)
            if (ev[i].kind == EventKind::SoundPlay && ev[i].name.rfind("vac_snd_", 0) == 0) out.push_back(ev[i]);
        return out;
    }
    // The stage particles ("ToolFin_5.plist") now in the scene.
    std::vector<NodeInfo> particles() const { return all("ToolFin_5.plist"); }
    static constexpr double kSlack = 3.0 / 60;  // a few frames of scheduling

    double entered = 0;
};

}  // namespace steptest
