// Value types, reference counting, the engine-thread queue, the random
// source, logging, the application object, the view and the asset catalogue.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "engine/Application.h"
#include "engine/Assets.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Queue.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "test_core_support.h"

using namespace eng;
using coretest::CoreTest;

// ---- Rect ---------------------------------------------------------------
struct ContainCase {
    // Given as x, y, width, height, so Rect(-5, -5, 10, 10) ends at 5 on both axes.
    Rect rect;
    Vec2 point;
    bool inside;
};

// A rect is closed on all four sides, but only if both sizes are positive. Rect(3, 3, 0, 10) must
// not contain (3, 5), although x = 3 lies between its equal left and right edges.
TEST(CoreRect, ContainmentIncludesEdgesAndEmptyRectsContainNothing) {
    // Every ordered comparison with NaN is false, so a check that only looks for "left of" or
    // "right of" would let such a point in. The two NaN rows pin it as outside.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ContainCase cases[] = {
        {Rect(0, 0, 10, 20), Vec2(5, 5), true},
        {Rect(0, 0, 10, 20), Vec2(0, 0), true},      // bottom-left corner
        {Rect(0, 0, 10, 20), Vec2(10, 20), true},    // top-right corner
        {Rect(0, 0, 10, 20), Vec2(10, 0), true},     // bottom-right corner
        {Rect(0, 0, 10, 20), Vec2(0, 20), true},     // top-left corner
        {Rect(0, 0, 10, 20), Vec2(5, 20), true},     // top edge
        {Rect(0, 0, 10, 20), Vec2(10.001f, 5), false},
        {Rect(0, 0, 10, 20), Vec2(-0.001f, 5), false},
        {Rect(0, 0, 10, 20), Vec2(5, 20.001f), false},
        {Rect(0, 0, 10, 20), Vec2(5, -0.001f), false},
        {Rect(-5, -5, 10, 10), Vec2(-5, 5), true},
        {Rect(3, 3, 0, 10), Vec2(3, 5), false},      // zero width
        {Rect(3, 3, 10, 0), Vec2(5, 3), false},      // zero height
        {Rect(3, 3, 0, 0), Vec2(3, 3), false},       // a point
        {Rect(0, 0, -4, 4), Vec2(-2, 2), false},     // negative size
        {Rect(0, 0, 10, 10), Vec2(nan, 5), false},
        {Rect(0, 0, 10, 10), Vec2(5, nan), false},
    };
    for (const auto& c : cases) {
        // All rows share this one line, so the message has to carry the rect and the point to tell
        // which row failed.
        EXPECT_EQ(c.rect.containsPoint(c.point), c.inside)
            << "rect (" << c.rect.origin.x << "," << c.rect.origin.y << " " << c.rect.size.width << "x"
            << c.rect.size.height << ") point (" << c.point.x << "," << c.point.y << ")";
    }
}

struct OverlapCase {
    Rect a, b;
    bool overlap;
};

// Shared edges and corners count as overlap, but an empty rect overlaps nothing even when it lies
// inside the other. The last row spans y from -6 to -1, one unit short of touching.
TEST(CoreRect, OverlapIncludesTouchingEdgesAndIsSymmetric) {
    const OverlapCase cases[] = {
        {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), true},
        {Rect(0, 0, 10, 10), Rect(10, 0, 5, 5), true},    // touching right edge
        {Rect(0, 0, 10, 10), Rect(0, 10, 5, 5), true},    // touching top edge
        {Rect(0, 0, 10, 10), Rect(10, 10, 5, 5), true},   // touching corner
        {Rect(0, 0, 10, 10), Rect(10.01f, 0, 5, 5), false},
        {Rect(0, 0, 10, 10), Rect(2, 2, 3, 3), true},     // inside
        {Rect(0, 0, 10, 10), Rect(-5, -5, 30, 30), true}, // around
        {Rect(0, 0, 10, 10), Rect(5, 5, 0, 3), false},    // empty inside
        {Rect(0, 0, 10, 10), Rect(0, -6, 10, 5), false},  // below
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.intersectsRect(c.b), c.overlap);
        // The swapped call matters for the empty row: a check that looks at the size of only one
        // operand would pass one way and fail the other.
        EXPECT_EQ(c.b.intersectsRect(c.a), c.overlap);
    }
}

TEST(CoreTransform, ConcatAppliesInnerFirstAndInverseUndoes) {
    // The fields are a, b, c, d, tx, ty, with x' = a*x + c*y + tx and y' = b*x + d*y + ty.
    AffineTransform scale{2, 0, 0, 3, 0, 0};
    AffineTransform move{1, 0, 0, 1, 10, 20};
    // The argument of concat acts first: (1, 1) scales to (2, 3) and then moves to (12, 23). The
    // opposite order would give (22, 63).
    Vec2 p = move.concat(scale).apply(Vec2(1, 1));  // scale, then move
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 23);
    AffineTransform t = move.concat(scale);
    // Asserted rather than expected, because the inverse taken next means nothing for a transform
    // that cannot be inverted.
    ASSERT_TRUE(t.isInvertible());
    Vec2 back = t.inverse().apply(p);
    // The inverse holds 1/3, which a float cannot represent exactly, hence a tolerance here.
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 1, 1e-5);
    // The x scale is 0, so the determinant 0 * 3 - 0 * 0 is 0 and all x values collapse onto one.
    EXPECT_FALSE((AffineTransform{0, 0, 0, 3, 0, 0}).isInvertible());
}

TEST(CoreTransform, RectThroughRotationGivesItsAxisAlignedBox) {
    // Maps (x, y) to (y, -x). The 10 by 4 rect therefore covers x from 0 to 4 and y from -10 to 0,
    // and its origin is the new lowest corner, not the image of the old origin.
    AffineTransform quarter{0, -1, 1, 0, 0, 0};  // 90 degrees clockwise
    Rect r = quarter.applyRect(Rect(0, 0, 10, 4));
    EXPECT_FLOAT_EQ(r.origin.x, 0);
    EXPECT_FLOAT_EQ(r.origin.y, -10);
    EXPECT_FLOAT_EQ(r.size.width, 4);
    EXPECT_FLOAT_EQ(r.size.height, 10);
}

// NaN must come out as the lower bound. Returning NaN itself would fail the last check, since NaN
// equals nothing.
TEST(CoreTypes, ClampHandlesOrderAndNaN) {
    EXPECT_EQ(clampf(5, 0, 10), 5);
    EXPECT_EQ(clampf(-1, 0, 10), 0);
    EXPECT_EQ(clampf(11, 0, 10), 10);
    EXPECT_EQ(clampf(std::numeric_limits<float>::quiet_NaN(), 0, 10), 0);
}

// ---- reference counting ------------------------------------------------
namespace {
// Counts destructor runs. The counter is static and shared by the tests, so each test that reads
// it sets it to 0 first.
struct Probe : Ref {
    static int destroyed;
    static Probe* create() { return createAutoreleased<Probe>(); }
    bool init() { return true; }
    ~Probe() override { ++destroyed; }
};
int Probe::destroyed = 0;

// Stands for an object that is constructed but refuses to initialise, the path on which the
// factory has to clean up after itself.
struct FailingInit : Ref {
    bool init() { return false; }
};
}  // namespace

// A new object has a count of 1, and that reference belongs to the pool. Whoever needs the object
// beyond the current tick must retain it.
TEST_F(CoreTest, AutoreleasedObjectLivesUntilTheDrainUnlessRetained) {
    Probe::destroyed = 0;
    // The live count covers all Ref objects, so tests compare it with a value taken at their start
    // instead of with 0.
    std::size_t live = Ref::liveCount();
    Probe* kept = Probe::create();
    Probe* dropped = Probe::create();
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::instance().contains(kept));
    // The count is now 2. The drain takes the pool's share and leaves 1, which this test owns and
    // gives back below.
    kept->retain();
    EXPECT_EQ(Ref::liveCount(), live + 2);
    tick();  // the pool drains at the end of the tick
    // Only the pool held `dropped`, so that pointer dangles from here on and must not be
    // dereferenced.
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_FALSE(AutoreleasePool::instance().contains(kept));
    (void)dropped;
    // The last reference goes, so the object is deleted inside this call and not at a later drain.
    kept->release();
    EXPECT_EQ(Probe::destroyed, 2);
    EXPECT_EQ(Ref::liveCount(), live);
}

// The object already exists when init() returns false, so the factory must destroy it as well as
// return null; the unchanged live count shows that it does.
TEST_F(CoreTest, FailedInitReturnsNullAndLeaksNothing) {
    std::size_t live = Ref::liveCount();
    EXPECT_EQ(createAutoreleased<FailingInit>(), nullptr);
    EXPECT_EQ(Ref::liveCount(), live);
}

TEST_F(CoreTest, ObjectAutoreleasedDuringDrainWaitsForTheNextDrain) {
    Probe::destroyed = 0;
    // Made with plain new, so its first reference is in no pool until the Releaser's destructor
    // hands it over.
    Probe* later = new Probe();
    struct Releaser : Ref {
        Probe* other = nullptr;
        bool init() { return true; }
        // Runs in the middle of a drain and adds to the pool being emptied, which is the case
        // under test.
        ~Releaser() override { other->autorelease(); }
    };
    auto* r = createAutoreleased<Releaser>();
    r->other = later;
    // This drain destroys only the Releaser. An object added meanwhile belongs to the next batch,
    // so destructors can autorelease without disturbing the pass under way.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(Probe::destroyed, 0);
    EXPECT_TRUE(AutoreleasePool::instance().contains(later));
    AutoreleasePool::instance().drain();
    EXPECT_EQ(Probe::destroyed, 1);
}

// ---- engine-thread queue -------------------------------------------------
TEST_F(CoreTest, QueuedWorkRunsAtTheNextTickInOrderAndLaterPostsWait) {
    // The queued closures, the nested one included, refer to this vector, so it has to outlive
    // both ticks.
    std::vector<int> ran;
    postToEngineThread([&] {
        ran.push_back(1);
        // A tick runs only the work that was queued when it began on the queue. Work that posts
        // more work thus cannot keep a single tick going without end.
        postToEngineThread([&] { ran.push_back(3); });  // posted while running
    });
    postToEngineThread([&] { ran.push_back(2); });
    // Posting does not run the work in place, even when the caller is already on the engine
    // thread.
    EXPECT_TRUE(ran.empty());
    tick();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    tick();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(CoreTest, WorkPostedFromAnotherThreadRunsOnTheTickingThread) {
    // A default id equals that of no running thread, so the final check also fails if the work
    // never ran.
    std::thread::id ranOn;
    std::thread t([&] { postToEngineThread([&] { ranOn = std::this_thread::get_id(); }); });
    // Joining first makes the queue size below certain and leaves the tick as the only thing that
    // can run the work.
    t.join();
    EXPECT_EQ(engineThreadQueueSize(), 1u);
    tick();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// A stopped loop keeps its queue but runs nothing and counts neither frames nor time. After four
// ticks in all, the clock shows only the one made after the restart, 1/60 s.
TEST_F(CoreTest, StoppedFrameLoopRunsNothing) {
    int ran = 0;
    postToEngineThread([&] { ++ran; });
    Director::getInstance()->stopAnimation();
    tick(3);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 0u);
    Director::getInstance()->startAnimation();
    tick();
    EXPECT_EQ(ran, 1);
    EXPECT_NEAR(Director::getInstance()->getTotalTime(), 1.0 / 60, 1e-9);
}

// Unlike stopping the loop, a reset discards queued work, so closures left by one run cannot fire
// in the next.
TEST_F(CoreTest, ResetDropsQueuedWork) {
    int ran = 0;
    postToEngineThread([&] { ++ran; });
    Director::getInstance()->reset();
    tick();
    EXPECT_EQ(ran, 0);
}

// ---- random --------------------------------------------------------------
TEST(CoreRandom, SeededSourceIsTheStandardMersenneTwister) {
    // Both engines get the same seed, so an equal first output shows that the shared source
    // consumes or alters nothing when seeded.
    seedRandom(5489u);
    std::mt19937 reference(5489u);
    EXPECT_EQ(randomEngine()(), reference());
    seedRandom(42);
    std::vector<int> a, b;
    for (int i = 0; i < 20; ++i) a.push_back(randomInt(1, 6));
    // The first series moved the engine on, so it must be seeded again for the second to repeat
    // it.
    seedRandom(42);
    for (int i = 0; i < 20; ++i) b.push_back(randomInt(1, 6));
    EXPECT_EQ(a, b);
}

TEST(CoreRandom, DrawsStayInTheClosedRangeAndReachBothEnds) {
    seedRandom(7);
    bool lo = false, hi = false;
    // With three possible values, 2000 draws miss an end with a chance of about (2/3)^2000, and
    // the fixed seed makes the outcome repeatable anyway.
    for (int i = 0; i < 2000; ++i) {
        int v = randomInt(3, 5);
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 5);
        lo |= v == 3;
        hi |= v == 5;
    }
    EXPECT_TRUE(lo && hi);
    EXPECT_EQ(randomInt(9, 9), 9);
    // The standard integer distribution requires its bounds in order, so reversed ones must be put
    // right before they reach it.
    int swapped = randomInt(5, 3);  // reversed bounds are accepted
    EXPECT_TRUE(swapped >= 3 && swapped <= 5);
}

// ---- log, URL --------------------------------------------------------------
TEST_F(CoreTest, LogLinesAndOpenedUrlsReachTheObserver) {
    // The observer receives priority, tag and text; Warn appears as the number 5 in the recorded
    // line.
    logLine(LogPriority::Warn, "game", "low memory");
    EXPECT_TRUE(openURL("https://example.org/app"));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"log 5 game low memory", "url https://example.org/app"}));
    setObserver(nullptr);
    logLine(LogPriority::Info, "x", "nobody listens");  // goes nowhere, safely
}

// ---- application and view ---------------------------------------------
namespace {
struct TestApp : Application {
    std::vector<std::string> calls;
    // run() must call this before launching, so that a view created at launch can find the
    // attributes already set.
    void initGLContextAttrs() override {
        calls.push_back("attrs");
        GLContextAttrs a;
        a.depthBits = 16;
        GLView::setGLContextAttrs(a);
    }
    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};
}  // namespace

TEST_F(CoreTest, ApplicationIsTheInstanceAndRunAsksForAttributesBeforeLaunching) {
    {
        // The constructor registers the object and the destructor clears the registration, so the
        // inner scope is what lets the null check below succeed.
        TestApp app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_TRUE(app.run());
        EXPECT_EQ(app.calls, (std::vector<std::string>{"attrs", "launch"}));
        EXPECT_EQ(GLView::getGLContextAttrs().depthBits, 16);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    // The attributes are static and outlive the application, so the defaults are put back for the
    // tests that follow.
    GLView::setGLContextAttrs(GLContextAttrs{});
}

struct PolicyCase {
    ResolutionPolicy policy;
    Size frame;
    // Visible size and origin are in design units; the scales are frame pixels per design unit.
    Size visible;
    float scaleX, scaleY;
    Vec2 origin;
};

// The frame is 2 times the design in width and 1 times in height. SHOW_ALL takes the smaller
// scale, NO_BORDER the larger: at 2, only 1024 / 2 = 512 units of height fit, so (1024 - 512) / 2
// = 256 are cut off below. FIXED_WIDTH also shows 512 units, but shrinks the design height
// instead, so its origin stays at 0.
TEST_F(CoreTest, ResolutionPoliciesGiveVisibleSizeAndScale) {
    const Size design(768, 1024);
    const PolicyCase cases[] = {
        {ResolutionPolicy::EXACT_FIT, Size(1536, 1024), Size(768, 1024), 2.0f, 1.0f, Vec2(0, 0)},
        {ResolutionPolicy::SHOW_ALL, Size(1536, 1024), Size(768, 1024), 1.0f, 1.0f, Vec2(0, 0)},
        {ResolutionPolicy::NO_BORDER, Size(1536, 1024), Size(768, 512), 2.0f, 2.0f, Vec2(0, 256)},
        {ResolutionPolicy::FIXED_HEIGHT, Size(1536, 1024), Size(1536, 1024), 1.0f, 1.0f, Vec2(0, 0)},
        {ResolutionPolicy::FIXED_WIDTH, Size(1536, 1024), Size(768, 512), 2.0f, 2.0f, Vec2(0, 0)},
    };
    for (const auto& c : cases) {
        // The view is not autoreleased: this test owns it and releases it at the end of each
        // round, and no state passes from one policy to the next.
        GLView* v = GLView::create("test");
        v->setFrameSize(c.frame);
        v->setDesignResolutionSize(design.width, design.height, c.policy);
        EXPECT_EQ(v->getVisibleSize(), c.visible) << int(c.policy);
        EXPECT_FLOAT_EQ(v->getScaleX(), c.scaleX) << int(c.policy);
        EXPECT_FLOAT_EQ(v->getScaleY(), c.scaleY) << int(c.policy);
        EXPECT_EQ(v->getVisibleOrigin(), c.origin) << int(c.policy);
        v->release();
    }
}

TEST_F(CoreTest, DirectorReadsTheVisibleAreaFromItsViewAndResetDropsTheView) {
    // With no view set, the director falls back to 768 x 1024, and it must return to that after
    // the reset.
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(768, 1024));
    Size savedDefault = GLView::getDefaultFrameSize();
    GLView::setDefaultFrameSize(Size(600, 800));
    GLView* v = GLView::create("game");
    // create() has already read the default, so it is restored before any check; it is static and
    // would otherwise affect later views.
    GLView::setDefaultFrameSize(savedDefault);
    EXPECT_EQ(v->getFrameSize(), Size(600, 800));
    v->setDesignResolutionSize(300, 400, ResolutionPolicy::EXACT_FIT);
    Director::getInstance()->setOpenGLView(v);
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(300, 400));
    EXPECT_EQ(Director::getInstance()->getWinSize(), Size(300, 400));
    Director::getInstance()->reset();
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(768, 1024));
}

TEST_F(CoreTest, ReleasingTheDirectorsViewDetachesIt) {
    GLView* v = GLView::create("game");
    Director::getInstance()->setOpenGLView(v);
    // The creator's reference goes and the view with it. The director must then answer null, not a
    // stale pointer.
    v->release();
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), nullptr);
}

// ---- assets ----------------------------------------------------------------
namespace {
// Points the asset catalogue at an empty temporary directory for as long as the object lives, then
// restores the previous one.
class AssetDir {
public:
    AssetDir() {
        // The object's address in the name keeps two instances alive in one process from sharing a
        // directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("core-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
        saved_ = assets::assetDirectory();
        assets::setAssetDirectory(dir_.string());
    }
    ~AssetDir() {
        assets::setAssetDirectory(saved_);
        std::error_code ec;
        // The error_code form does not throw. An exception leaving a destructor would end the
        // whole test program.
        std::filesystem::remove_all(dir_, ec);
    }
    void write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the cache is cleared.
        std::ofstream(dir_ / name) << text;
        // Without this, a table or image read earlier could be served again in place of the new
        // file.
        assets::clearCache();
    }
    void writePng(const std::string& name, int w, int h, const std::vector<std::uint8_t>& rgba) const {
        png_image pi{};
        pi.version = PNG_IMAGE_VERSION;
        pi.width = static_cast<png_uint_32>(w);
        pi.height = static_cast<png_uint_32>(h);
        pi.format = PNG_FORMAT_RGBA;
        // A row stride of 0 means tightly packed rows, so rgba needs w * h * 4 bytes, 16 for a 2 x
        // 2 image. A failed ASSERT leaves only this function, not the calling test.
        ASSERT_TRUE(png_image_write_to_file(&pi, (dir_ / name).c_str(), 0, rgba.data(), 0, nullptr));
        assets::clearCache();
    }

private:
    std::filesystem::path dir_;
    std::string saved_;
};
}  // namespace

// The last two fields of a line are the size and the rest is the name, which may hold spaces.
// Surrounding blanks are trimmed, comments and lines without two numbers are skipped, and "*"
// serves names not listed.
TEST_F(CoreTest, ImageSizesComeFromTheTableWithItsDefault) {
    AssetDir dir;
    dir.write("image-sizes.txt",
              "# comment\n"
              "bg.png 768 1024\n"
              "ice cream cone.png 120 240\n"
              "  spaced.png\t 7  9  \n"
              "broken line here\n"
              "* 50 60\n");
    EXPECT_EQ(assets::imageSize("bg.png"), Size(768, 1024));
    EXPECT_EQ(assets::imageSize("ice cream cone.png"), Size(120, 240));
    EXPECT_EQ(assets::imageSize("spaced.png"), Size(7, 9));
    EXPECT_EQ(assets::imageSize("unknown.png"), Size(50, 60));
    EXPECT_EQ(assets::imageSize("dir/bg.png"), Size(768, 1024));  // listed by its base name
    // The table gives a size, but the directory holds no such file, so there are no pixels to
    // load.
    EXPECT_TRUE(assets::image("bg.png").placeholder());
}

// Sizes stay as floats while pixel counts are ints, and converting a float beyond the int range is
// undefined. Counts are therefore capped at 2000000000, just under the int limit of 2147483647.
TEST_F(CoreTest, ExtremeTableSizesAreKeptAndStayDrawable) {
    AssetDir dir;
    dir.write("image-sizes.txt",
              "huge.png 1e20 3e9\n"
              "thin.png 0 50\n"
              "wide.png 4294967296 1\n");
    const struct {
        const char* file;
        Size size;
        int pixelWidth, pixelHeight;  // capped where beyond int
    } cases[] = {
        {"huge.png", Size(1e20f, 3e9f), 2000000000, 2000000000},
        {"thin.png", Size(0, 50), 0, 50},
        {"wide.png", Size(4294967296.0f, 1), 2000000000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Image& img = assets::image(c.file);
        EXPECT_EQ(img.size, c.size);
        EXPECT_EQ(img.pixelWidth, c.pixelWidth);
        EXPECT_EQ(img.pixelHeight, c.pixelHeight);
        // A sprite takes the size from the table, not the capped pixel counts.
        EXPECT_EQ(Sprite::create(c.file)->getContentSize(), c.size);
    }
}

TEST_F(CoreTest, WithoutATableEveryImageIsTheBuiltInDefault) {
    AssetDir dir;
    EXPECT_EQ(assets::imageSize("anything.png"), Size(100, 100));
    // A file that does not exist is reported as an empty path.
    EXPECT_EQ(assets::findFile("anything.png"), "");
}

TEST_F(CoreTest, ARealPngGivesItsSizeAndPixelsTopRowFirst) {
    AssetDir dir;
    // The table is wrong on purpose: 2 x 2 can then come only from the PNG itself, which takes
    // precedence.
    dir.write("image-sizes.txt", "real.png 999 999\n");
    // 2 x 2: top row red, green; bottom row blue, transparent.
    std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
    dir.writePng("real.png", 2, 2, px);
    const Image& img = assets::image("real.png");
    EXPECT_FALSE(img.placeholder());
    EXPECT_EQ(img.size, Size(2, 2));
    EXPECT_EQ(img.pixelWidth, 2);
    EXPECT_EQ(img.rgba, px);
    EXPECT_NE(assets::findFile("real.png"), "");
}

// The file is found but cannot be decoded, so the size comes from the table just as for a missing
// file.
TEST_F(CoreTest, AFileThatIsNotAPngFallsBackToThePlaceholder) {
    AssetDir dir;
    dir.write("image-sizes.txt", "fake.png 30 40\n");
    dir.write("fake.png", "not a png at all");
    EXPECT_EQ(assets::imageSize("fake.png"), Size(30, 40));
    EXPECT_TRUE(assets::image("fake.png").placeholder());
}

TEST_F(CoreTest, SoundDurationsComeFromTheirTable) {
    AssetDir dir;
    dir.write("sound-durations.txt", "# seconds\nsfx/pop.mp3 0.25\nlong name.ogg 3\n");
    // Asserted because dereferencing an empty optional, as the next check would, is undefined.
    ASSERT_TRUE(assets::soundDuration("sfx/pop.mp3").has_value());
    EXPECT_FLOAT_EQ(*assets::soundDuration("sfx/pop.mp3"), 0.25f);
    EXPECT_FLOAT_EQ(*assets::soundDuration("long name.ogg"), 3.0f);
    // An unlisted sound gives no value at all, which callers can tell apart from a duration of 0.
    EXPECT_FALSE(assets::soundDuration("other.mp3").has_value());
}

TEST(CoreAssets, TheProjectTableHasADefaultLine) {
    // Reads the directory configured for the project, so it relies on each AssetDir having
    // restored it.
    std::ifstream in(assets::assetDirectory() + "/image-sizes.txt");
    ASSERT_TRUE(in.good()) << assets::assetDirectory();
    std::string line;
    bool found = false;
    while (std::getline(in, line)) found |= line.rfind("* ", 0) == 0;
    EXPECT_TRUE(found);
}
