// The exit popup over a paused step scene: its set-up, Yes, No, More, the
// back key, and the scene below resuming where it was.
#include <gtest/gtest.h>

#include "engine/Action.h"
#include "engine/Sprite.h"
#include "frame/Ad_Popup.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "tests/frame/FrameTestSupport.h"

namespace {

using frametest::FrameTest;

// Stands in for a step scene: a sprite on a long move, a repeating timer,
// and a flag that tells when the layer has been destroyed.
class CoveredLayer : public eng::Layer {
public:
    // The layer is autoreleased: the scene it is added to keeps it alive, so it dies with that
    // scene, and the fixture can use this to see when the scene is released.
    static CoveredLayer* create() { return eng::createAutoreleased<CoveredLayer>(); }
    bool init() override {
        if (!eng::Layer::init()) return false;
        mover = eng::Sprite::create("mover.png");
        addChild(mover);
        // The move covers 1000 units in 100 s, so 10 units a second. It is long enough to be still
        // under way in these tests, so a stopped sprite means a paused scene and not a finished
        // action.
        mover->runAction(eng::MoveBy::create(100.0f, eng::Vec2(1000, 0)));
        // About ten calls a second, a second sign of life beside the move: timers and actions have
        // to be paused and resumed alike.
        schedule(&CoveredLayer::count, 0.1f);
        return true;
    }
    void count(float) { ++timerCalls; }
    CoveredLayer() = default;

    eng::Sprite* mover = nullptr;
    int timerCalls = 0;
    // Points at a flag of the fixture, or is null when nobody listens. The flag has to outlive the
    // layer, or the pointer must be cleared first, as TearDown does.
    bool* alive = nullptr;

protected:
    ~CoveredLayer() override {
        if (alive) *alive = false;
    }
};

struct Listener : PelvranothRewardListener {};

// Runs a CoveredLayer scene with looping music for a second before each test, so that there is
// something to pause, resume or release below the popup.
class FrameAdPopup : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        eng::Scene* scene = eng::Scene::create();
        covered = CoveredLayer::create();
        covered->alive = &coveredAlive;
        scene->addChild(covered);
        eng::Director::getInstance()->runWithScene(scene);
        // The id is kept twice: BGMUSIC is the game's global, which Yes overwrites, while music
        // still names the first playback, so a test can tell the old one from its replacement.
        music = eng::AudioEngine::play2d("QVBGSound.mp3", true, 1.0f);
        BGMUSIC = music;
        tick();
        // One second of running puts the sprite about 10 units along and lets the timer count, so
        // a scene that started again from zero would be noticed.
        advance(1.0);
    }
    void TearDown() override {
        // Resetting the director releases its scenes while the fixture's flag still exists. If the
        // layer outlives even that, the next line cuts its pointer, so a late destructor can't
        // write into a destroyed fixture.
        eng::Director::getInstance()->reset();
        if (coveredAlive) covered->alive = nullptr;
        FrameTest::TearDown();
    }

    // What a step scene's back key does: route 17, then push the popup.
    Ad_Popup* openPopup() {
        LEVEL_NO = 17;
        eng::Director::getInstance()->pushScene(Ad_Popup::createScene());
        // The director takes up the pushed scene on a tick, so the popup can be looked up as the
        // running scene only after it.
        tick();
        eng::Scene* top = eng::Director::getInstance()->getRunningScene();
        for (eng::Node* child : top->getChildren())
            if (auto* p = dynamic_cast<Ad_Popup*>(child)) return p;
        ADD_FAILURE() << "no popup on top";
        return nullptr;
    }

    // The Java calls and sounds since the last clear, in order. Scene, push and pop events are
    // left out, so a test can compare the whole list and catch an extra or misplaced call as well
    // as a lost one.
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (const auto& e : rec.events)
            if (e.rfind("java ", 0) == 0 || e.rfind("sound ", 0) == 0) out.push_back(e);
        return out;
    }

    CoveredLayer* covered = nullptr;
    bool coveredAlive = true;
    int music = -1;
};

TEST_F(FrameAdPopup, SetUpCallsInOrderAndTheCoveredSceneWaits) {
    Listener l;
    // The listener and the disabled dispatcher on the next line are states that createScene has to
    // undo; without them the two checks after the call would prove nothing.
    Pelvranoth::setPelvranothRewardListener(&l);
    eng::EventDispatcher::instance().setEnabled(false);
    rec.clear();
    eng::Scene* scene = Ad_Popup::createScene();
    // All three effects come from createScene alone, before the scene is pushed. Code that builds
    // the popup without showing it would therefore already silence the game and change the
    // banners.
    EXPECT_EQ(effects(), (std::vector<std::string>{"java hideBanner()", "java showRectangleBanner(1)",
                                                   "sound pauseall"}));
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    EXPECT_TRUE(eng::EventDispatcher::instance().isEnabled());
    EXPECT_EQ(eng::AudioEngine::getState(music), eng::AudioEngine::State::PAUSED);

    eng::Director::getInstance()->pushScene(scene);
    tick();
    EXPECT_TRUE(rec.has("push Ad_Popup"));
    const eng::Vec2 before = covered->mover->getPosition();
    const int calls = covered->timerCalls;
    advance(3.0);
    EXPECT_EQ(covered->mover->getPosition(), before);
    EXPECT_EQ(covered->timerCalls, calls);
}

TEST_F(FrameAdPopup, NodesStandAtTheirScaledPlaces) {
    // Three different ratios, so that a position or scale using the wrong one gives a wrong
    // number. For blur_yes.png x is 165 * 1.5 = 247.5 and y is 175 * 2 - 130 = 220: the 130 is
    // taken off after scaling and isn't scaled itself.
    SCALE_RATIO_X = 1.5f;
    SCALE_RATIO_Y = 2.0f;
    SCALE_RATIO = 1.75f;
    Ad_Popup* p = openPopup();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(p->getScaleX(), 1.0f);

    struct Expect {
        const char* file;
        eng::Vec2 pos;
        float sx, sy;
    };
    const Expect expected[] = {
        {"blur_bg.png", {384 * 1.5f, 512 * 2.0f}, 1.5f, 1.3f},
        {"blur_transport.png", {384 * 1.5f, 512 * 2.0f}, 1.5f, 1.3f},
        {"blur_txt.png", {384 * 1.5f, 375 * 2.0f - 130}, 1.5f, 2.0f},
        {"blur_yes.png", {165 * 1.5f, 175 * 2.0f - 130}, 1.75f, 1.75f},
        {"blur_no.png", {605 * 1.5f, 175 * 2.0f - 130}, 1.75f, 1.75f},
        {"blur_more.png", {385 * 1.5f, 175 * 2.0f - 130}, 1.75f, 1.75f},
    };
    ASSERT_EQ(p->getChildren().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        auto* s = dynamic_cast<eng::Sprite*>(p->getChildren()[i]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getImageFile(), expected[i].file);
        EXPECT_EQ(s->getPosition(), expected[i].pos) << expected[i].file;
        // With equal z orders the children draw in the order they were added, so the order of the
        // table is also the order from back to front.
        EXPECT_EQ(s->getLocalZOrder(), 0);
        // The last entry, the More button, is left out because its opening squash has already
        // begun and its scale is changing.
        if (i < 5) {
            EXPECT_FLOAT_EQ(s->getScaleX(), expected[i].sx) << expected[i].file;
            EXPECT_FLOAT_EQ(s->getScaleY(), expected[i].sy) << expected[i].file;
        }
    }
    // The backdrop's opacity doubles as the popup's state: kArmed while the popup can still be
    // answered, kSpent once a closing choice was taken.
    EXPECT_EQ(p->backdrop()->getOpacity(), Ad_Popup::kArmed);
}

TEST_F(FrameAdPopup, MoreButtonSquashesAndStretchesOnceThenStaysStill) {
    SCALE_RATIO = 2.0f;
    Ad_Popup* p = openPopup();
    eng::Sprite* more = p->moreButton();
    // The squash starts once the popup's scene runs.
    advance(0.15);
    EXPECT_NEAR(more->getScaleX(), 0.8f, 1e-3);
    EXPECT_NEAR(more->getScaleY(), 2.0f, 1e-3);
    advance(0.15);
    EXPECT_NEAR(more->getScaleX(), 2.0f, 1e-3);
    EXPECT_NEAR(more->getScaleY(), 0.8f, 1e-3);
    advance(0.15);
    EXPECT_NEAR(more->getScaleX(), 2.0f, 1e-3);
    EXPECT_NEAR(more->getScaleY(), 2.0f, 1e-3);
    advance(1.1);
    EXPECT_EQ(more->getNumberOfRunningActions(), 0u);
}

TEST_F(FrameAdPopup, MoreButtonIsParkedWhenMoreGamesAreOff) {
    // Has to be set before the popup is opened, since the button is placed during set-up. It stays
    // a child of the popup and is only moved away.
    ISMoreGames = false;
    Ad_Popup* p = openPopup();
    EXPECT_EQ(p->moreButton()->getPosition(), Ad_Popup::kOffScreen);
}

TEST_F(FrameAdPopup, NoClosesThePopupAndTheSceneBelowGoesOnWhereItWas) {
    Ad_Popup* p = openPopup();
    const eng::Vec2 before = covered->mover->getPosition();
    const int calls = covered->timerCalls;
    advance(2.0);
    // Drops the events of opening the popup, so the list below holds only what the tap caused.
    rec.clear();
    tapOn(p->noButton());
    EXPECT_EQ(effects(), (std::vector<std::string>{"java rectangleBannerHide()", "java bannerAdTop()",
                                                   "sound play Other button.mp3 loop=0 volume=1",
                                                   "sound resumeall"}));
    // Checked before the tick: the tap itself marks the popup as spent, which is what stops
    // further input until the pop has taken effect.
    EXPECT_EQ(p->backdrop()->getOpacity(), Ad_Popup::kSpent);
    tick();
    EXPECT_TRUE(rec.has("pop"));
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
    EXPECT_EQ(LEVEL_NO, 17);  // what the pusher wrote stays
    EXPECT_EQ(eng::AudioEngine::getState(music), eng::AudioEngine::State::PLAYING);
    // Nothing moved while the popup was up; from here the scene goes on.
    EXPECT_EQ(covered->mover->getPosition(), before);
    EXPECT_EQ(covered->timerCalls, calls);
    advance(1.0);
    // One second at 10 units a second. The timer check allows nine calls instead of ten, because
    // the tenth may fall just past the last tick.
    EXPECT_NEAR(covered->mover->getPositionX(), before.x + 10.0, 1e-2);
    EXPECT_GE(covered->timerCalls, calls + 9);
}

TEST_F(FrameAdPopup, NoAndTheBackKeyActOnceInTheSameTick) {
    Ad_Popup* p = openPopup();
    rec.clear();
    // Three closing inputs arrive before any tick, while the popup is still the running scene. A
    // second pop would take the covered scene away too, hence the checks of the scene count and
    // coveredAlive.
    tapOn(p->noButton());
    tapOn(p->noButton());
    backKey();
    EXPECT_EQ(rec.with("java bannerAdTop").size(), 1u);
    EXPECT_EQ(rec.with("sound resumeall").size(), 1u);
    tick();
    EXPECT_EQ(rec.with("pop").size(), 1u);
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
    EXPECT_TRUE(coveredAlive);
}

TEST_F(FrameAdPopup, BackKeyClosesWithoutClickOrTopBanner) {
    openPopup();
    rec.clear();
    backKey();
    backKey();
    // The order differs from No: here the sound resumes before the rectangle banner is hidden, and
    // neither a click nor bannerAdTop follows.
    EXPECT_EQ(effects(), (std::vector<std::string>{"sound resumeall", "java rectangleBannerHide()"}));
    tick();
    EXPECT_EQ(rec.with("pop").size(), 1u);
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
    EXPECT_EQ(LEVEL_NO, 17);
    EXPECT_EQ(eng::AudioEngine::getState(music), eng::AudioEngine::State::PLAYING);
}

TEST_F(FrameAdPopup, OtherKeysDoNothing) {
    Ad_Popup* p = openPopup();
    rec.clear();
    eng::EventDispatcher::instance().dispatchKeyReleased(eng::KeyCode::KEY_MENU);
    tick();
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(p->backdrop()->getOpacity(), Ad_Popup::kArmed);
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 2u);
}

TEST_F(FrameAdPopup, YesRestartsTheMusicAndRoutesToTheLevelSelectReleasingBothScenes) {
    Ad_Popup* p = openPopup();
    // openPopup has left 17 in LEVEL_NO. Another value is written here so that the 17 found after
    // the tap must come from Yes itself.
    LEVEL_NO = 5;
    rec.clear();
    tapOn(p->yesButton());
    // The order matters: stopall has to come before the music is started, or it would silence the
    // new playback and the click too.
    EXPECT_EQ(effects(), (std::vector<std::string>{"java rectangleBannerHide()", "sound stopall",
                                                   "sound play QVBGSound.mp3 loop=1 volume=1",
                                                   "sound play Other button.mp3 loop=0 volume=1"}));
    EXPECT_EQ(LEVEL_NO, 17);
    EXPECT_NE(BGMUSIC, music);
    EXPECT_EQ(eng::AudioEngine::getFile(BGMUSIC), "QVBGSound.mp3");
    EXPECT_EQ(eng::AudioEngine::getState(BGMUSIC), eng::AudioEngine::State::PLAYING);
    EXPECT_EQ(eng::AudioEngine::getState(music), eng::AudioEngine::State::STOPPED);
    EXPECT_TRUE(rec.with("scene ").empty());  // the router waits for the next action update

    backKey();  // after Yes the back key does nothing
    tapOn(p->noButton());
    tick();
    EXPECT_EQ(rec.with("scene "), std::vector<std::string>{"scene LevelScreen fade=0.5"});
    EXPECT_TRUE(rec.with("pop").empty());
    EXPECT_EQ(rec.with("java bannerAdTop").size(), 0u);
    // Outlasts the 0.5 s fade. Only then is the level select itself the running scene, with the
    // popup and the covered scene both released.
    advance(0.6);
    EXPECT_EQ(eng::Director::getInstance()->getRunningSceneName(), "LevelScreen");
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
    EXPECT_FALSE(coveredAlive);
}

TEST_F(FrameAdPopup, YesWithSoundOffPlaysSilently) {
    // Sound off means volume 0, not a skipped call: the loop still starts.
    MUSIC = 0;
    Ad_Popup* p = openPopup();
    rec.clear();
    tapOn(p->yesButton());
    EXPECT_TRUE(rec.has("sound play QVBGSound.mp3 loop=1 volume=0"));
    EXPECT_TRUE(rec.has("sound play Other button.mp3 loop=0 volume=0"));
    advance(0.6);
    EXPECT_EQ(eng::Director::getInstance()->getRunningSceneName(), "LevelScreen");
}

TEST_F(FrameAdPopup, SecondYesDoesNothing) {
    Ad_Popup* p = openPopup();
    rec.clear();
    tapOn(p->yesButton());
    // The second tap comes before the router has run, so it could otherwise start the music twice
    // and replace the scene twice.
    tapOn(p->yesButton());
    EXPECT_EQ(rec.with("sound play QVBGSound.mp3").size(), 1u);
    advance(0.6);
    EXPECT_EQ(rec.with("scene ").size(), 1u);
}

TEST_F(FrameAdPopup, MoreOpensTheAppsPageAndThePopupStays) {
    SCALE_RATIO = 1.0f;
    Ad_Popup* p = openPopup();
    advance(2.0);  // the opening squash is over
    rec.clear();
    tapOn(p->moreButton());
    EXPECT_EQ(effects(), (std::vector<std::string>{"sound play Other button.mp3 loop=0 volume=1",
                                                   "java moreApps()"}));
    // The tap's own animation goes from 1.0 to 0.9 in 0.1 s and back in another 0.1 s. The opening
    // squash had to end first, as it changes the same scale.
    advance(0.1);
    EXPECT_NEAR(p->moreButton()->getScaleX(), 0.9f, 1e-3);
    advance(0.1);
    EXPECT_NEAR(p->moreButton()->getScaleX(), 1.0f, 1e-3);
    tapOn(p->moreButton());  // no armed test: every tap acts
    EXPECT_EQ(rec.with("java moreApps").size(), 2u);
    advance(1.0);
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 2u);
    EXPECT_EQ(p->backdrop()->getOpacity(), Ad_Popup::kArmed);
    EXPECT_EQ(eng::AudioEngine::getState(music), eng::AudioEngine::State::PAUSED);
}

TEST_F(FrameAdPopup, TapOutsideTheButtonsChangesNothing) {
    Ad_Popup* p = openPopup();
    rec.clear();
    tapAt(eng::Vec2(384, 900));
    tick();
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(p->backdrop()->getOpacity(), Ad_Popup::kArmed);
}

TEST_F(FrameAdPopup, HitAreasFollowTheSquashedLayer) {
    Ad_Popup* p = openPopup();
    // The button's own centre, in the layer's space, drawn 0.8 of the way
    // towards the layer's centre line.
    const eng::Vec2 local = p->noButton()->getPosition();
    // The layer is squashed to 0.8 in height about y = 512, while x keeps its place. With a
    // vertical ratio of 1 the button's y is 175 - 130 = 45, drawn at 512 - 467 * 0.8 = 138.4. A
    // hit test that ignored the layer's scale would look for it in the wrong place.
    const eng::Vec2 drawn(local.x, 512 + (local.y - 512) * 0.8f);
    rec.clear();
    tapAt(drawn);
    EXPECT_TRUE(rec.has("java bannerAdTop()"));
}

}  // namespace
