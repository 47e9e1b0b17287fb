// The title: its three-part animation and sound cues, the play button's hop
// and fade to the level select, the sound toggle, the video-channel icon,
// more games, the icon ad and the back key.
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "frame/VideoChannel.h"
#include "menus/HelloWorld.h"
#include "tests/menus/MenuTestSupport.h"

namespace {

using menutest::Event;
using menutest::EventKind;

constexpr const char* kPlay = "mainscreen_play.png";
constexpr const char* kMoreGames = "mainscreen_moregames.png";
constexpr const char* kVideoChannel = "Icon_YT.png";
constexpr const char* kClick = "Other button.mp3";

// Shared fixture for the title tests. Times in the tests count from t0, the moment the title
// replaced the scene before it, so 5.0 means five seconds into the title.
class TitleScene : public menutest::MenuTest {
protected:
    // Launches and reaches the title; returns its start time.
    double title() {
        const double t0 = launchToTitle();
        // Drops what the launch and the title's set-up recorded, so later counts hold only what
        // happens afterwards. A test that needs those set-up calls has to launch by itself, as
        // TitleIconAd does.
        driver.recorder().clear();
        return t0;
    }
    // Finds the toggle by whichever of its two images is showing, so a test can tap it without
    // knowing the sound state. If neither is there, the test is marked failed and a default
    // NodeInfo comes back instead of an empty optional being read.
    eng::host::NodeInfo toggle() const {
        if (auto on = driver.firstByImage("mainscreen_sound.png")) return *on;
        auto off = driver.firstByImage("mainscreen_mute.png");
        EXPECT_TRUE(off.has_value());
        return off.value_or(eng::host::NodeInfo{});
    }
};

TEST_F(TitleScene, TitleAnimationPlaysItsThreePartsWithTwoSoundCues) {
    const double t0 = title();
    advanceTo(t0, 0.1);
    EXPECT_EQ(track0(node("main_screen.json")), "1st");
    EXPECT_TRUE(sounds("entry_sfx.mp3").empty());

    advanceTo(t0, 3.5);
    EXPECT_EQ(track0(node("main_screen.json")), "2nd");
    const auto entry = sounds("entry_sfx.mp3");
    // An ASSERT, because entry[0] below would read past the end of an empty list.
    ASSERT_EQ(entry.size(), 1u);
    EXPECT_NEAR(entry[0].time - t0, 3.5, kSlack);
    EXPECT_EQ(entry[0].volume, 1.0f);
    EXPECT_FALSE(entry[0].loop);
    EXPECT_TRUE(sounds("TitleVac.mp3").empty());

    advanceTo(t0, 5.0);
    EXPECT_EQ(track0(node("main_screen.json")), "3rd");
    const auto vac = sounds("TitleVac.mp3");
    ASSERT_EQ(vac.size(), 1u);
    EXPECT_NEAR(vac[0].time - t0, 5.0, kSlack);
    EXPECT_EQ(vac[0].volume, 1.0f);

    // Seven seconds after the last cue. The recorder has not been cleared since t0, so totals that
    // are still 1 show that neither sound was repeated.
    advanceTo(t0, 12.0);  // "3rd" loops; no further cue
    EXPECT_EQ(track0(node("main_screen.json")), "3rd");
    EXPECT_EQ(sounds("entry_sfx.mp3").size(), 1u);
    EXPECT_EQ(sounds("TitleVac.mp3").size(), 1u);
}

TEST_F(TitleScene, WithSoundOffTheCuesPlaySilently) {
    java().setAnswer("isLoadinterstitialAd", "YES");
    launch();
    // Has to come after launch() and before the title is created, so that the title is built with
    // sound off. title() leaves no such gap, which is why this test goes through the steps itself.
    MUSIC = 0;
    ASSERT_TRUE(runUntilScene("HelloWorld", 20));
    const double t0 = lastReplace("HelloWorld")->time;
    EXPECT_TRUE(hasNode("mainscreen_mute.png"));  // the title opened with sound off
    EXPECT_FALSE(hasNode("mainscreen_sound.png"));
    advanceTo(t0, 5.5);
    ASSERT_EQ(sounds("entry_sfx.mp3").size(), 1u);
    // Sound off does not skip the call: the cue is still played and recorded, but at volume 0. The
    // same holds for the icon's tap sound below.
    EXPECT_EQ(sounds("entry_sfx.mp3")[0].volume, 0.0f);
    ASSERT_EQ(sounds("TitleVac.mp3").size(), 1u);
    EXPECT_EQ(sounds("TitleVac.mp3")[0].volume, 0.0f);
    ASSERT_TRUE(tapOn(kVideoChannel));
    ASSERT_EQ(sounds("tapbutton.mp3").size(), 1u);
    EXPECT_EQ(sounds("tapbutton.mp3")[0].volume, 0.0f);
}

TEST_F(TitleScene, PlayButtonIsUntappableUntilItsHopStarts) {
    const double t0 = title();
    const eng::Vec2 playAt = node(kPlay).world;
    advanceTo(t0, 4.5);
    EXPECT_EQ(node(kPlay).scaleX, 0.0f);
    // Sent to the spot where the button will appear. Its horizontal scale is still 0, so it has no
    // width to hit.
    driver.tap(playAt);
    // Still short of the hop's start at 5.0 s, but 0.4 s after the tap, so a delayed reaction
    // would show here too.
    advanceTo(t0, 4.9);
    EXPECT_TRUE(sounds(kClick).empty());
    EXPECT_TRUE(replaces().empty());

    advanceTo(t0, 5.3);  // the hop has brought the button into view
    EXPECT_GT(node(kPlay).scaleX, 0.0f);
    const double tapAt = driver.time();
    ASSERT_TRUE(tapOn(kPlay));
    EXPECT_EQ(sounds(kClick).size(), 1u);
    // A tapped play button is expected at 254, one short of full opacity. The video-channel icon
    // is checked for the same value after its tap.
    EXPECT_EQ(node(kPlay).opacity, 254);
    // The click sounds within the tap itself, while the scene change is looked for one frame
    // later.
    driver.tick();
    const auto out = replaces();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "LevelScreen");
    EXPECT_EQ(out[0].fade, 1.0f);

    // The fade takes 1.0 s; the spent button cannot start a second one.
    advanceTo(tapAt, 0.9);
    EXPECT_TRUE(eng::Director::getInstance()->isInTransition());
    // The fade begins a frame after tapAt, so it ends at about tapAt + 1.0 + kDt. The second kDt
    // is margin.
    advanceTo(tapAt, 1.0 + 2 * kDt);
    EXPECT_FALSE(eng::Director::getInstance()->isInTransition());
    EXPECT_EQ(driver.sceneName(), "LevelScreen");
    EXPECT_EQ(replaces().size(), 1u);
}

TEST_F(TitleScene, SpentPlayButtonIgnoresASecondTap) {
    const double t0 = title();
    advanceTo(t0, 5.3);
    // Read once and used for both taps, with no frame between them, so the hop cannot move the
    // button away from the second one.
    const eng::Vec2 at = node(kPlay).worldCenter;
    driver.tap(at);
    driver.tap(at);  // before the fade has begun: the button is spent
    driver.tick();
    EXPECT_EQ(replaces().size(), 1u);
    EXPECT_EQ(sounds(kClick).size(), 1u);
}

TEST_F(TitleScene, PlayButtonHopsForeverInCyclesOfOnePointEightSeconds) {
    const double t0 = title();
    // Taken before the hop starts at 5.0 s; after that the position changes with the jumps.
    const eng::Vec2 home = node(kPlay).position;
    advanceTo(t0, 5.0 + 0.2);
    EXPECT_NEAR(node(kPlay).scaleX, 1.0f, 1e-4);
    EXPECT_NEAR(node(kPlay).scaleY, 1.05f, 1e-4);
    advanceTo(t0, 5.0 + 0.6);
    EXPECT_NEAR(node(kPlay).scaleX, 1.3f, 1e-4);
    EXPECT_NEAR(node(kPlay).scaleY, 1.05f, 1e-4);
    advanceTo(t0, 5.0 + 0.8);  // the two jumps end where they started
    EXPECT_NEAR(node(kPlay).position.x, home.x, 1e-3);
    EXPECT_NEAR(node(kPlay).position.y, home.y, 1e-3);
    // 7.0 s is 0.2 s into the cycle that starts at 6.8, just as 5.2 was in the first, so the same
    // scales are due. Two jumps fill 0.8 s, 0.4 s each, which puts the first one's top at 0.2 s.
    // The height gets a wide tolerance because a frame need not fall exactly on the top.
    advanceTo(t0, 5.0 + 1.8 + 0.2);  // the second cycle's first scaling ...
    EXPECT_NEAR(node(kPlay).scaleY, 1.05f, 1e-4);
    EXPECT_NEAR(node(kPlay).scaleX, 1.0f, 1e-4);
    // ... and the top of its first jump, 5 up
    EXPECT_NEAR(node(kPlay).position.y, home.y + 5, 0.5);
    EXPECT_NEAR(node(kPlay).position.x, home.x, 1e-3);
}

TEST_F(TitleScene, SoundToggleStopsTheMusicAndRestartsItWithANewId) {
    const double t0 = title();
    advanceTo(t0, 0.5);
    // Copied because turning the sound back on overwrites BGMUSIC, and the old id is needed to
    // tell the two loops apart.
    const int launchMusic = BGMUSIC;
    ASSERT_EQ(eng::AudioEngine::getState(launchMusic), eng::AudioEngine::State::PLAYING);
    EXPECT_TRUE(hasNode("mainscreen_sound.png"));

    // Off: the music stops, the image turns to mute, the click is silent.
    ASSERT_TRUE(driver.tap(toggle().worldCenter));
    EXPECT_EQ(MUSIC, 0);
    const auto stops = driver.recorder().ofKind(EventKind::SoundStop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].soundId, launchMusic);
    EXPECT_NE(eng::AudioEngine::getState(launchMusic), eng::AudioEngine::State::PLAYING);
    EXPECT_TRUE(hasNode("mainscreen_mute.png"));
    EXPECT_FALSE(hasNode("mainscreen_sound.png"));
    ASSERT_EQ(sounds(kClick).size(), 1u);
    // Silent on the way off and audible on the way on: the click takes its volume from the new
    // setting, not from the one before the tap.
    EXPECT_EQ(sounds(kClick)[0].volume, 0.0f);

    // On: a new loop from the start, audible, under a new id; click at 1.
    driver.advance(0.5);
    ASSERT_TRUE(driver.tap(toggle().worldCenter));
    EXPECT_EQ(MUSIC, 1);
    const auto music = sounds("QVBGSound.mp3");
    // The music started at launch is not in this list, since title() cleared the recorder. The one
    // entry is the restart.
    ASSERT_EQ(music.size(), 1u);
    EXPECT_TRUE(music[0].loop);
    EXPECT_EQ(music[0].volume, 1.0f);
    EXPECT_NE(music[0].soundId, launchMusic);
    EXPECT_EQ(BGMUSIC, music[0].soundId);
    EXPECT_EQ(eng::AudioEngine::getState(BGMUSIC), eng::AudioEngine::State::PLAYING);
    EXPECT_TRUE(hasNode("mainscreen_sound.png"));
    EXPECT_FALSE(hasNode("mainscreen_mute.png"));
    ASSERT_EQ(sounds(kClick).size(), 2u);
    EXPECT_EQ(sounds(kClick)[1].volume, 1.0f);
    EXPECT_EQ(driver.recorder().ofKind(EventKind::SoundStop).size(), 1u);  // nothing more to stop
}

TEST_F(TitleScene, TurningSoundOnStopsASilentLoopLeftRunning) {
    // With sound off, the exit popup's Yes restarts the music at volume 0;
    // turning sound on afterwards must not leave that loop running beside
    // the new one.
    java().setAnswer("isLoadinterstitialAd", "YES");
    launch();
    ASSERT_TRUE(runUntilScene("HelloWorld", 20));
    ASSERT_TRUE(driver.tap(toggle().worldCenter));  // off
    // The test starts the silent loop and stores its id itself, which gives the state described
    // above without going through the popup.
    const int silent = eng::AudioEngine::play2d("QVBGSound.mp3", true, 0.0f);
    BGMUSIC = silent;
    driver.recorder().clear();
    ASSERT_TRUE(driver.tap(toggle().worldCenter));  // on
    EXPECT_NE(eng::AudioEngine::getState(silent), eng::AudioEngine::State::PLAYING);
    EXPECT_NE(BGMUSIC, silent);
    EXPECT_EQ(eng::AudioEngine::getState(BGMUSIC), eng::AudioEngine::State::PLAYING);
    int loops = 0;
    // Scans each id up to the newest music, so an older loop still playing under a lower id is
    // counted as well. This relies on ids starting at 1 and rising with each sound played.
    for (int id = 1; id <= BGMUSIC; ++id)
        if (eng::AudioEngine::getState(id) == eng::AudioEngine::State::PLAYING && eng::AudioEngine::isLoop(id))
            ++loops;
    EXPECT_EQ(loops, 1);
}

TEST_F(TitleScene, VideoChannelIconOpensTheAddressOncePerVisit) {
    const double t0 = title();
    advanceTo(t0, 1.0);
    ASSERT_TRUE(tapOn(kVideoChannel));
    auto urls = driver.recorder().ofKind(EventKind::Url);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].name, videoChannelAddress());
    EXPECT_EQ(sounds("tapbutton.mp3").size(), 1u);
    EXPECT_EQ(node(kVideoChannel).opacity, 254);

    driver.advance(1.0);
    // The result is left unchecked: what matters is that neither a second address nor a second
    // sound is recorded.
    tapOn(kVideoChannel);
    EXPECT_EQ(driver.recorder().ofKind(EventKind::Url).size(), 1u);
    EXPECT_EQ(sounds("tapbutton.mp3").size(), 1u);

    // A new visit of the title opens it once more.
    enter(HelloWorld::createScene());
    driver.tick();
    tapOn(kVideoChannel);
    tapOn(kVideoChannel);
    // The count runs on from the first visit: one address there plus one for the two taps here
    // makes 2.
    EXPECT_EQ(driver.recorder().ofKind(EventKind::Url).size(), 2u);
}

TEST_F(TitleScene, MoreGamesAnswersEveryTap) {
    const double t0 = title();
    advanceTo(t0, 1.0);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(tapOn(kMoreGames));
        EXPECT_EQ(javaCalls("moreApps").size(), static_cast<std::size_t>(i));
        EXPECT_EQ(sounds(kClick).size(), static_cast<std::size_t>(i));
        // Longer than the 0.3 s squash pulse, so the next tap meets the button at rest.
        driver.advance(0.4);
    }
    EXPECT_EQ(driver.sceneName(), "HelloWorld");
}

// The rest height is 0.85, not 1. The pulse goes from 0.85 down to 0.75 at 0.1 s and is back by
// 0.3 s; one that ended at 1.0 would leave the button stretched and fail here.
TEST_F(TitleScene, SquashPulseLeavesTheSideButtonsAtTheirRestHeight) {
    const double t0 = title();
    advanceTo(t0, 1.0);
    EXPECT_NEAR(node(kMoreGames).scaleY, 0.85f, 1e-5);
    tapOn(kMoreGames);
    driver.advance(0.1);
    EXPECT_NEAR(node(kMoreGames).scaleY, 0.75f, 1e-3);
    driver.advance(0.2);
    EXPECT_NEAR(node(kMoreGames).scaleY, 0.85f, 1e-5);
    EXPECT_NEAR(node(kMoreGames).scaleX, 1.0f, 1e-5);
}

TEST_F(TitleScene, BackKeyEndsTheAppAlsoDuringTheOpening) {
    const double t0 = title();
    // Well before the animation's last part and the play button's entry at 5.0 s, so the back key
    // is shown not to wait for them.
    advanceTo(t0, 1.0);
    EXPECT_TRUE(driver.back());
    EXPECT_TRUE(eng::Director::getInstance()->hasEnded());
    EXPECT_EQ(driver.recorder().ofKind(EventKind::End).size(), 1u);
}

TEST_F(TitleScene, OtherKeysDoNothing) {
    const double t0 = title();
    advanceTo(t0, 1.0);
    // Sent at the same moment as in the back key test, so the key is the only difference between
    // the two.
    eng::EventDispatcher::instance().dispatchKeyReleased(eng::KeyCode::KEY_MENU);
    EXPECT_FALSE(eng::Director::getInstance()->hasEnded());
}

struct IconAdCase {
    const char* answer;
    float frameX, frameY;      // the icon-ad frame
    // When the ad is hidden the list is {0, screen height, 0, 0}, so its last two numbers are
    // zero, and the frame stands at x 68500, far outside the screen.
    std::vector<long long> rect;  // what showIconAd sends
};

class TitleIconAd : public TitleScene, public ::testing::WithParamInterface<IconAdCase> {};

TEST_P(TitleIconAd, SendsTheScreenRectangleOrHidesTheAd) {
    const IconAdCase& c = GetParam();
    configure(eng::Size(1080, 1920));
    driver.reset();
    java().setAnswer("isIconLoaded", c.answer);
    // Called directly instead of title(), which would clear the showIconAd call checked below. The
    // answer has to be set before this, because the title asks for it while being set up.
    launchToTitle();
    // Only the title asks for the icon ad on the way here.
    const auto shows = javaCalls("showIconAd");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].args, c.rect);
    EXPECT_EQ(javaCalls("isIconLoaded").size(), 1u);
    EXPECT_EQ(node("Ad_Icon.png").position, eng::Vec2(c.frameX, c.frameY));
    // The title makes no banner call.
    EXPECT_TRUE(javaCalls("hideBanner").empty());
    EXPECT_TRUE(javaCalls("bannerAdTop").empty());
}

// Only the exact text "YES" shows the ad. An empty answer, "NO" and "YES " with a trailing space
// all end in the hidden form.
INSTANTIATE_TEST_SUITE_P(
    Answers, TitleIconAd,
    ::testing::Values(IconAdCase{"YES", 119, 919, {97, 84, 140, 187}}, IconAdCase{"", 68500, 90, {0, 1920, 0, 0}},
                      IconAdCase{"NO", 68500, 90, {0, 1920, 0, 0}}, IconAdCase{"YES ", 68500, 90, {0, 1920, 0, 0}}));

}  // namespace
