// Skeletal animation nodes: animation names and lengths from the skeleton
// JSON, track entries and their time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Assets.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Skeleton.h"

namespace {

using eng::SkeletonAnimation;
using eng::TrackEntry;

// Tests count time in frames of this length, so 60 ticks are one second and 90 ticks are the 1.5 s
// of Walk.
constexpr float kDt = 1.0f / 60;

// Gives each test a running scene and an emptied asset cache, and puts the director and the asset
// directory back afterwards, so tests don't depend on the order they run in.
class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything can change it, because useTempAsset may point the asset directory
        // elsewhere and TearDown has to restore it.
        savedDir_ = eng::assets::assetDirectory();
        eng::Director::getInstance()->reset();
        eng::assets::clearCache();
        scene_ = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene_);
        // One frame goes by before the check, so skeletons added later join a scene that is
        // already running and their time advances from the next tick.
        tick(1);
        ASSERT_TRUE(scene_->isRunning());
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        // The directory is restored before the cache is cleared, so nothing loaded from a
        // temporary directory stays cached for the next test.
        eng::assets::setAssetDirectory(savedDir_);
        eng::assets::clearCache();
        // Empty unless the test called useTempAsset, so the other tests delete nothing.
        if (!tempDir_.empty()) std::filesystem::remove_all(tempDir_);
    }
    // Passes a fixed step to the main loop instead of measuring real time, which makes the
    // expected track times computable from the tick count.
    static void tick(int n) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(kDt);
    }
    // Creates a skeleton and puts it under the running scene, so its entries advance with each
    // tick. ASSERT macros need a void function, so a failed creation is recorded with EXPECT and
    // returned as null for the caller to check.
    SkeletonAnimation* addSkeleton(const std::string& json = "test_skeleton.json") {
        SkeletonAnimation* s = SkeletonAnimation::createWithJsonFile(json, "test_skeleton.atlas", 1.0f);
        EXPECT_NE(s, nullptr);
        if (s) scene_->addChild(s);
        return s;
    }
    // An asset directory of its own holding one file.
    void useTempAsset(const std::string& name, const std::string& content) {
        // The process id and test name keep directories apart when several test processes run at
        // once.
        tempDir_ = std::filesystem::temp_directory_path() /
                   ("skeleton_test_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(tempDir_);
        // The temporary stream is destroyed at the end of this statement, so the content is
        // flushed and the file closed before a skeleton can load it.
        std::ofstream(tempDir_ / name) << content;
        eng::assets::setAssetDirectory(tempDir_.string());
        // Drops what was cached from the previous directory. Call this helper before creating the
        // skeleton that should read the file.
        eng::assets::clearCache();
    }
    eng::Scene* scene_ = nullptr;
    std::string savedDir_;
    std::filesystem::path tempDir_;
};

struct LengthCase {
    const char* name;
    float length;
};

class SkeletonLength : public SkeletonTest, public ::testing::WithParamInterface<LengthCase> {};

// The length must agree whether it is asked of the skeleton by name or read from the entry that
// plays it. Pose checks that an animation without keys is still known and has length 0, unlike the
// -1 given for an unknown name.
TEST_P(SkeletonLength, EntryEndIsTheLatestKeyTimeOfTheAnimation) {
    const LengthCase& c = GetParam();
    SkeletonAnimation* s = addSkeleton();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->hasAnimation(c.name));
    EXPECT_FLOAT_EQ(s->animationLength(c.name), c.length);
    TrackEntry* e = s->setAnimation(0, c.name, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->animation, c.name);
    EXPECT_FLOAT_EQ(e->getAnimationEnd(), c.length);
    EXPECT_EQ(s->getCurrent(0), e);
}

// These lengths come from the keys in test_skeleton.json. Other tests here build their tick counts
// on them, so changing a key time in that file means recalculating those tests too.
INSTANTIATE_TEST_SUITE_P(Fixture, SkeletonLength,
                         ::testing::Values(LengthCase{"Idle", 2.0f},   // bone timelines
                                           LengthCase{"Walk", 1.5f},   // slots, bones and events mixed
                                           LengthCase{"Pose", 0.0f})); // no keys at all

TEST_F(SkeletonTest, UnknownNameGivesNullAndLeavesTheTrack) {
    SkeletonAnimation* s = addSkeleton();
    TrackEntry* idle = s->setAnimation(0, "Idle", true);
    ASSERT_NE(idle, nullptr);
    EXPECT_FALSE(s->hasAnimation("Run"));
    EXPECT_FLOAT_EQ(s->animationLength("Run"), -1.0f);
    EXPECT_EQ(s->setAnimation(0, "Run", true), nullptr);
    EXPECT_EQ(s->addAnimation(0, "idle", true), nullptr);  // names are case-sensitive
    // A refused name must not disturb what is playing: the track still holds the same entry, not a
    // restarted copy.
    EXPECT_EQ(s->getCurrent(0), idle);
}

TEST_F(SkeletonTest, MissingFileAcceptsAnyNameWithOneSecond) {
    SkeletonAnimation* s = addSkeleton("no_such_skeleton.json");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->hasAnimation("Idle_EB"));
    EXPECT_FLOAT_EQ(s->animationLength("anything"), 1.0f);
    TrackEntry* e = s->setAnimation(0, "1 st", false);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->getAnimationEnd(), 1.0f);
    EXPECT_EQ(s->getJsonFile(), "no_such_skeleton.json");
}

TEST_F(SkeletonTest, UnreadableJsonLeavesNamesUnknown) {
    // The text breaks off inside the bones array, so parsing fails. The result is the same as for
    // a missing file: a name that isn't in the text is accepted and lasts 1 s.
    useTempAsset("broken.json", "{ \"animations\": { \"Idle\": { \"bones\": [ ");
    SkeletonAnimation* s = addSkeleton("broken.json");
    ASSERT_NE(s, nullptr);
    TrackEntry* e = s->setAnimation(0, "Whatever", true);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->getAnimationEnd(), 1.0f);
}

TEST_F(SkeletonTest, NonLoopingEntryStaysCompleteAtItsEnd) {
    SkeletonAnimation* s = addSkeleton();
    TrackEntry* e = s->setAnimation(0, "Walk", false);
    ASSERT_NE(e, nullptr);
    tick(60);
    EXPECT_NEAR(e->getTrackTime(), 1.0f, 1e-4);
    EXPECT_FALSE(e->isComplete());
    // Ninety float steps need not add up to exactly 1.5, yet the entry has to count as complete on
    // this frame.
    tick(30);  // 1.5 s: exactly the end
    EXPECT_TRUE(e->isComplete());
    tick(120);
    EXPECT_TRUE(e->isComplete());
    // After 210 ticks, or 3.5 s, the time is still held at the length of 1.5 s, and the finished
    // entry remains current.
    EXPECT_FLOAT_EQ(e->getTrackTime(), 1.5f);
    EXPECT_EQ(s->getCurrent(0), e);
}

TEST_F(SkeletonTest, LoopingEntryWrapsItsTime) {
    SkeletonAnimation* s = addSkeleton();
    TrackEntry* e = s->setAnimation(0, "Idle", true);
    tick(150);  // 2.5 s of a 2 s loop
    EXPECT_NEAR(e->getTrackTime(), 0.5f, 1e-4);
    EXPECT_FALSE(e->isComplete());
    EXPECT_FLOAT_EQ(e->getAnimationEnd(), 2.0f);
}

// The 300 ticks spent paused add nothing and are not made up on resume: 30 ticks before and 30
// after give 1.0 s.
TEST_F(SkeletonTest, TimePausesWithTheNode) {
    SkeletonAnimation* s = addSkeleton();
    TrackEntry* e = s->setAnimation(0, "Idle", false);
    tick(30);
    s->pause();
    tick(300);
    EXPECT_NEAR(e->getTrackTime(), 0.5f, 1e-4);
    s->resume();
    tick(30);
    EXPECT_NEAR(e->getTrackTime(), 1.0f, 1e-4);
}

TEST_F(SkeletonTest, TimePausesWhileTheSceneIsCoveredByAPushedScene) {
    SkeletonAnimation* s = addSkeleton();
    TrackEntry* e = s->setAnimation(0, "Idle", false);
    tick(30);
    eng::Director::getInstance()->pushScene(eng::Scene::create());
    tick(1);  // the push takes effect at the end of this tick
    // Read after the tick that carries out the push, so the test doesn't depend on whether that
    // frame still counted for the old scene.
    const float atPush = e->getTrackTime();
    tick(200);
    EXPECT_FLOAT_EQ(e->getTrackTime(), atPush);
    eng::Director::getInstance()->popScene();
    // The pop uses up this tick without adding time to the entry, which is why only the following
    // 29 ticks are in the expected value.
    tick(1);
    tick(29);
    EXPECT_NEAR(e->getTrackTime(), atPush + 29 * kDt, 1e-4);
}

TEST_F(SkeletonTest, NoTimePassesBeforeTheNodeRuns) {
    SkeletonAnimation* s = SkeletonAnimation::createWithJsonFile("test_skeleton.json", "test_skeleton.atlas");
    TrackEntry* e = s->setAnimation(0, "Idle", false);
    // No parent holds the node yet, so this reference keeps it alive through the ticks; the
    // release at the end balances it.
    s->retain();
    tick(30);
    EXPECT_FLOAT_EQ(e->getTrackTime(), 0.0f);
    scene_->addChild(s);
    tick(30);
    // Time starts from 0 when the node joins the scene, so the 30 earlier ticks are not caught up.
    EXPECT_NEAR(e->getTrackTime(), 0.5f, 1e-4);
    s->release();
}

TEST_F(SkeletonTest, SetAnimationReplacesAndRestartsTheTrack) {
    SkeletonAnimation* s = addSkeleton();
    s->setAnimation(0, "Walk", true);
    tick(30);
    TrackEntry* e = s->setAnimation(0, "Idle", true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->animation, "Idle");
    EXPECT_FLOAT_EQ(e->getTrackTime(), 0.0f);
    EXPECT_EQ(e->trackIndex, 0);
    EXPECT_EQ(s->getCurrent(0), e);
}

TEST_F(SkeletonTest, ClearTrackEmptiesOnlyThatTrack) {
    SkeletonAnimation* s = addSkeleton();
    s->setAnimation(0, "Walk", true);
    TrackEntry* other = s->setAnimation(1, "Idle", true);
    s->clearTrack(0);
    EXPECT_EQ(s->getCurrent(0), nullptr);
    EXPECT_EQ(s->getCurrent(1), other);
    tick(30);
    EXPECT_NEAR(other->getTrackTime(), 0.5f, 1e-4);
    s->clearTracks();
    EXPECT_EQ(s->getCurrent(1), nullptr);
    tick(5);  // updates with empty tracks do nothing
    TrackEntry* again = s->setAnimation(0, "Idle_EB_not_there", true);
    EXPECT_EQ(again, nullptr);
    // An animation of zero length still yields an entry, so null means refusal and not an empty
    // animation.
    EXPECT_NE(s->setAnimation(0, "Pose", false), nullptr);
}

TEST_F(SkeletonTest, ClearThenSetGivesTheNewEntrysEnd) {
    // The pattern of a scene that switches a character to a new animation
    // and waits for one length of it.
    SkeletonAnimation* s = addSkeleton();
    s->setAnimation(0, "Walk", true);
    // 100 ticks take the looping Walk past its 1.5 s end, so a leftover length or time from it
    // would show up in the new entry.
    tick(100);
    s->clearTrack(0);
    TrackEntry* e = s->setAnimation(0, "Idle", true);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->getAnimationEnd(), 2.0f);
}

TEST_F(SkeletonTest, NegativeTrackIsRefused) {
    SkeletonAnimation* s = addSkeleton();
    EXPECT_EQ(s->setAnimation(-1, "Idle", true), nullptr);
    EXPECT_EQ(s->addAnimation(-1, "Idle", true), nullptr);
    EXPECT_EQ(s->getCurrent(-1), nullptr);
    s->clearTrack(-1);
    // Clearing a negative track or one that was never used has to be harmless; the test passes
    // this point if both calls return.
    s->clearTrack(99);
}

// The entry is current straight after the call, without a tick, and tracks 0 and 1 need not be in
// use for track 2 to work.
TEST_F(SkeletonTest, AddAnimationOnAnEmptyTrackStartsAtOnce) {
    SkeletonAnimation* s = addSkeleton();
    TrackEntry* e = s->addAnimation(2, "Walk", false, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(s->getCurrent(2), e);
    EXPECT_EQ(e->trackIndex, 2);
}

struct QueueCase {
    const char* first;
    bool firstLoops;
    // A positive delay counts from the start of the first entry. Zero or a negative one counts
    // from its end, so -0.5 on Walk gives 1.5 - 0.5 = 1.0 s.
    float delay;
    float startsAt;  // seconds after the first entry started
};

class SkeletonQueue : public SkeletonTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(SkeletonQueue, QueuedEntryTakesOverAndKeepsTheLeftoverTime) {
    const QueueCase& c = GetParam();
    SkeletonAnimation* s = addSkeleton();
    TrackEntry* first = s->setAnimation(0, c.first, c.firstLoops);
    ASSERT_NE(first, nullptr);
    TrackEntry* next = s->addAnimation(0, "Idle", false, c.delay);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(s->getCurrent(0), first);
    // Adding 0.5 rounds to the nearest frame before the cast truncates. A start at 1.5 s gives 90
    // - 1 = 89, the last frame on which the first entry must still be current.
    const int before = static_cast<int>(c.startsAt * 60 + 0.5f) - 1;
    tick(before);
    EXPECT_EQ(s->getCurrent(0), first);
    tick(16);  // a quarter of a second later: taken over
    EXPECT_EQ(s->getCurrent(0), next);  // the pointer given out earlier is the current entry
    // The time past the switch point carries over: for a start at 1.5 s, 89 + 16 = 105 ticks are
    // 1.75 s, so the new entry stands at 0.25 s.
    EXPECT_NEAR(next->getTrackTime(), (before + 16) * kDt - c.startsAt, 1e-4);
}

// The last two cases show that a positive delay ignores the length of Walk: 0.5 cuts it short,
// while 3.0 leaves it current for 1.5 s after its end.
INSTANTIATE_TEST_SUITE_P(Delays, SkeletonQueue,
                         ::testing::Values(QueueCase{"Walk", false, 0, 1.5f},     // at the end
                                           QueueCase{"Walk", true, 0, 1.5f},      // at the end of the first loop
                                           QueueCase{"Walk", false, -0.5f, 1.0f}, // before the end
                                           QueueCase{"Walk", false, 0.5f, 0.5f},  // after the start
                                           QueueCase{"Walk", false, 3.0f, 3.0f}));

TEST_F(SkeletonTest, EntryQueuedWhileTheTrackPlaysStartsAtTheEndOfTheLoopUnderWay) {
    // Walk is 1.5 s long. Each case plays it for a while, then queues Idle.
    struct Case {
        bool loops;
        int playedTicks;
        float delay;
        float startsAt;  // seconds after Walk started
    } cases[] = {
        {true, 120, 0, 3.0f},       // 2 s in: the second loop ends at 3 s
        {true, 120, -0.5f, 2.5f},   // half a second before that
        {true, 60, 0, 1.5f},        // 1 s in: still the first loop
        {true, 120, 0.5f, 0.5f},    // a positive delay counts from the start: at once
        {false, 120, 0, 2.0f},      // finished: it stands at its end, so at once
        {false, 60, 0, 1.5f},       // not finished: at its end
        {false, 60, -1.0f, 1.0f},   // already due: at once
    };
    for (const Case& c : cases) {
        // All cases share the same assertion lines, so the trace tells which one failed.
        SCOPED_TRACE(testing::Message() << "loops " << c.loops << " played " << c.playedTicks << " delay " << c.delay);
        SkeletonAnimation* s = addSkeleton();
        TrackEntry* walk = s->setAnimation(0, "Walk", c.loops);
        tick(c.playedTicks);
        TrackEntry* idle = s->addAnimation(0, "Idle", false, c.delay);
        ASSERT_NE(idle, nullptr);
        const float played = c.playedTicks * kDt;
        // Frames left until the switch, or 0 if it is already due. Queued 2 s in for 3.0 s, the
        // wait is 60 frames; for 0.5 s the difference is negative and is cut to 0.
        const int wait = std::max(0, static_cast<int>((c.startsAt - played) * 60 + 0.5f));
        if (wait > 0) {
            tick(wait - 1);
            EXPECT_EQ(s->getCurrent(0), walk);
        }
        // Run for overdue cases too, so "at once" here means no later than the next frame.
        tick(1);
        EXPECT_EQ(s->getCurrent(0), idle);
        s->removeFromParent();
    }
}

TEST_F(SkeletonTest, QueuedEntriesPlayInTurn) {
    SkeletonAnimation* s = addSkeleton();
    s->setAnimation(0, "Pose", false);  // length 0: the queue moves on at the first update
    TrackEntry* walk = s->addAnimation(0, "Walk", false);
    // Queued behind Walk, the last entry in line, and not behind the current Pose, so it starts
    // when Walk ends.
    TrackEntry* idle = s->addAnimation(0, "Idle", true);
    tick(1);
    EXPECT_EQ(s->getCurrent(0), walk);
    tick(89);  // 1.5 s in all
    EXPECT_EQ(s->getCurrent(0), idle);
    tick(150);  // 2.5 s into the looping Idle
    EXPECT_EQ(s->getCurrent(0), idle);
    EXPECT_NEAR(idle->getTrackTime(), 0.5f, 1e-3);
}

}  // namespace
