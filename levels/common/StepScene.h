#pragma once
// The frame of every step scene (the making steps and the decoration steps
// of all five levels).
//
// A scene derives from StepScene, gives its per-scene values in a
// StepSceneSpec and builds its own nodes in buildScene(); the frame does the
// rest, the same for every scene:
//
//   set-up (init), in this order:
//     1. the engine layer's set-up (false when it fails); the visible size;
//     2. a keyboard listener and a swallowing one-by-one touch listener on
//        the layer; the event dispatcher switched on;
//     3. the ad calls listed in stepSpec(), in their order;
//     4. WHICHLEVEL_NO = spec.whichLevel when it is not 0 and
//        recordsWhichLevel() agrees;
//     5. buildScene(): the scene's nodes, in the scene's own order. It calls
//        buildTopBar() and buildVideoOffer() where its order puts them,
//        registers its lock badges in locks_ (ItemList does it for a
//        horizontal list) and calls locks_.applyBadgeRule() once they are
//        all in, and stores its backdrop in backdrop_ (a Backdrops.h
//        builder's result);
//     6. last: the layer's vertical scale 0.85, the backdrop's final scales
//        (1.3 and 1.18, and the front's move), the more-games button (and
//        the Next button where the spec parks it) parked far away.
//
//   touch began: the touch point (the touch converted into the layer's
//     space, touchPoint()) is stored; while the video offer is open it takes
//     the touch alone; otherwise the top bar's level button is tried, then
//     the scene's own touchBegan() (every touch reaches it, also one that
//     pressed the level button). Every touch is claimed. Touch moved and
//     ended store the touch point and call touchMoved() / touchEnded().
//
//   back key: onBackKey(), by default LEVEL_NO = 17 and the exit popup
//     pushed (level 5's decoration step overrides it).
//
//   list taps: the scene's list callback writes its choice global, then
//     calls openVideoOffer(lockIndex) for a locked item (locks_.isLocked) or
//     runs its own choice.
//
//   reward earned: the video offer's accepted item stored for good (its key
//     set to 1, its badge hidden), the listener removed, the icon ad hidden
//     (and the rectangle banner when spec.rewardHidesRectangleBanner).
//
//   the end of a making step: finishStep(route, carrier) from the last
//     stage's finish, or finishStep() with the spec's endRoute and the
//     backdrop's back piece as the carrier of the router call.
//
// The destructor clears the reward-listener registration when it is still
// this scene's.
//
// A scene class S, in outline:
//
//   class S : public step::StepScene {
//   public:
//       static eng::Scene* createScene() { return sceneHoldingNew<S>(); }  // frame/SceneFactory.h
//       static S* create() { return eng::createAutoreleased<S>(); }
//       S() = default;
//   protected:
//       const step::StepSceneSpec& stepSpec() const override;  // a static const spec
//       void buildScene() override;
//       void touchBegan(eng::Touch* touch) override;             // its stages
//   };
#include <vector>

#include "engine/Events.h"
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"
#include "levels/common/Backdrops.h"
#include "levels/common/ItemLocks.h"
#include "levels/common/TopBar.h"
#include "levels/common/VideoOffer.h"

namespace step {

// The bridge calls a scene makes at set-up, in its own order.
enum class AdCall { HideIconAd, ShowBannerAdsTop, HideRectangleBanner, RemoveRewardListener };

struct StepSceneSpec {
    std::vector<AdCall> adCalls;
    // WHICHLEVEL_NO written at set-up (0: not written).
    int whichLevel = 0;
    // The route code a making step writes when it is done (finishStep());
    // -1: the scene says it itself, or leaves by another way.
    int endRoute = -1;
    TopBarSpec topBar;
    // The delay before the hint hand shows, for the scene's stage engine.
    float hintDelay = 0.5f;
    // z of the particle show_particle adds; whether it also plays a praise
    // clip (level 3's and level 4's second steps).
    int particleZ = 0;
    bool praiseWithParticle = false;
    // The reward-earned handler also hides the rectangle banner (the
    // decoration steps).
    bool rewardHidesRectangleBanner = false;
};

// The frame values every step of levels 3 to 5 shares: at set-up the top
// banner is shown and then the rectangle banner hidden; the level button at
// z 0 is the top bar's only button on screen (the more-games and the Next
// buttons are parked for good); the hint hand shows 0.5 s after it is asked
// for; the stage particle goes in at z 0. A scene adds its own values (its
// WHICHLEVEL_NO, its end route, and what else differs).
StepSceneSpec levelsThreeToFiveSpec();

class StepScene : public eng::Layer, public PelvranothRewardListener {
public:
    static constexpr int kLevelSelectRoute = 17;
    static constexpr float kLayerScaleY = 0.85f;
    static constexpr float kCheerDelay = 1.0f;
    static constexpr float kRouterDelay = 2.0f;
    static constexpr int kCheerZ = 50;

    bool init() final;

    // The handlers bound to the scene's listeners.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);
    void onKeyReleased(eng::KeyCode key, eng::Event* event);

    // PelvranothRewardListener: loaded and failed do nothing.
    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override;

    // "ParticleSound2.mp3" and a "ToolFin_5.plist" burst at `point` (layer
    // space), scaled by (SCALE_RATIO_X, SCALE_RATIO_Y), at stepSpec().particleZ.
    void show_particle(eng::Vec2 point);
    // A random praise clip "vac_snd_N.mp3" (N 1..17) at volume 1, whatever
    // MUSIC is.
    void play_vac_snd();

    // The last touch position in the layer's space.
    eng::Vec2 touchPoint() const { return touchPoint_; }
    const TopBar& topBar() const { return topBar_; }
    const VideoOffer& videoOffer() const { return videoOffer_; }
    const ItemLocks& locks() const { return locks_; }
    // How many exit popups this scene has pushed.
    int exitPopupPushes() const { return exitPopupPushes_; }

protected:
    StepScene() = default;
    ~StepScene() override;

    // ---- what a scene gives
    virtual const StepSceneSpec& stepSpec() const = 0;
    // Builds the scene's nodes (set-up step 5).
    virtual void buildScene() = 0;
    // Whether set-up writes spec.whichLevel now.
    virtual bool recordsWhichLevel() const { return true; }
    // The scene's own touch handling (touchPoint() is already stored).
    virtual void touchBegan(eng::Touch* /*touch*/) {}
    virtual void touchMoved(eng::Touch* /*touch*/) {}
    virtual void touchEnded(eng::Touch* /*touch*/) {}
    // The back key: LEVEL_NO = 17, then the exit popup.
    virtual void onBackKey();

    // ---- frame parts a scene calls from buildScene()
    void buildTopBar();
    // The offer's nodes; `lists` switches the scene's item lists.
    void buildVideoOffer(VideoOffer::ListSwitch lists);
    // Opens the video offer for an ItemLocks entry.
    void openVideoOffer(int lockIndex) { videoOffer_.open(lockIndex); }

    // Pushes the exit popup over the running scene (once per push request:
    // a second request before the first has taken effect does nothing).
    void pushExitPopup();

    // The end of a making step: LEVEL_NO = route at once; 1 s later the
    // cheer on the layer; 2 s later, on `carrier`, LEVEL_NO = route again
    // and the screen router. A route below 0 writes nothing and calls no
    // router (the step leads nowhere).
    void finishStep(int route, eng::Node* carrier);
    // The same with stepSpec().endRoute, the router call carried by the
    // backdrop's back piece.
    void finishStep();
    // The cheer: "vac_snd_12.mp3" or "vac_snd_4.mp3" at random (volume
    // MUSIC), "ParticleSound2.mp3", and "FullScreenPar_3.plist" at (384, 512)
    // scaled, scale m, z 50.
    void cheer();

    void onExit() override;

    TopBar topBar_;
    VideoOffer videoOffer_;
    ItemLocks locks_;
    Backdrop backdrop_;
    eng::Size visibleSize_;

private:
    eng::Vec2 touchPoint_;
    int exitPopupPushes_ = 0;
    bool popupPushPending_ = false;
};

}  // namespace step
