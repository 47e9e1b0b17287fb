// The mode choice and the eating, played through the driver: the first tap
// on a mode button decides; eating slides the product home, bakes its
// edible parts into a real pixel canvas and turns input back on 1.2 s after
// the tap; each bite on the ice cream crunches, leaves crumbs and punches a
// hole of the brush's shape into the canvas, and the tenth counted bite
// finishes the eating.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Particle.h"
#include "engine/Random.h"
#include "tests/finale/FinalePlaySupport.h"

namespace {

using finaletest::Event;
using finaletest::EventKind;
using finaletest::FinalePlayTest;
using finaletest::kDt;
using finaletest::kEps;
using finaletest::Rgba;
using finaletest::kTol;

// Looks only at the direct children of the layer and compares the file name exactly. The pointers
// are raw, and a bite's crumbs leave the layer by themselves, so ask again after each wait instead
// of keeping the result.
std::vector<eng::ParticleSystemQuad*> particles(eng::Node* layer, const std::string& file) {
    std::vector<eng::ParticleSystemQuad*> out;
    for (eng::Node* c : layer->getChildren())
        if (auto* p = dynamic_cast<eng::ParticleSystemQuad*>(c); p && p->getFile() == file) out.push_back(p);
    return out;
}

// ---- mode choice ------------------------------------------------------------------

struct FirstTapCase {
    // Becomes the suffix of the generated test name, so it may hold only letters, digits and
    // underscores, and no two cases may share it.
    const char* name;
    bool eatFirst;
};

class FinaleFirstTap : public FinalePlayTest, public ::testing::WithParamInterface<FirstTapCase> {};

// Both taps reach the view before the first choice has played out, so this checks that the choice
// is locked in at once and not when its animation ends.
TEST_P(FinaleFirstTap, DecidesAndTheOtherButtonIsIgnored) {
    const FirstTapCase& c = GetParam();
    LEVEL = 1;
    openFinale();
    until(t0 + 1.6);
    Eat_View* v = view();
    eng::ui::Button* first = c.eatFirst ? v->eatButton() : v->serveButton();
    eng::ui::Button* second = c.eatFirst ? v->serveButton() : v->eatButton();
    // Read before the first tap, so that the second touch aims at where the button stood at rest,
    // whatever the first choice has begun to do to it.
    const eng::Vec2 secondAt = centreOf(second);
    driver.tap(centreOf(first));
    // The other button is still nearly full size on the next frame.
    driver.tick();
    driver.tap(secondAt);
    // Two seconds outlast the whole eat sequence, whose canvas comes about 1.0 s and whose input
    // comes 1.2 s after the tap. A second choice that was merely delayed would show up as well.
    until(now() + 2.0);
    EXPECT_TRUE(v->modeChosen());
    EXPECT_EQ(v->serveMode(), !c.eatFirst);
    // The canvas belongs to eating alone and the hand-over target to serving alone. Checking both
    // shows that one branch ran and that the other never started beside it.
    EXPECT_EQ(v->canvas() != nullptr, c.eatFirst);
    EXPECT_EQ(v->handOverTarget() != nullptr, !c.eatFirst);
    EXPECT_EQ(played("ZInOut.mp3"), 2u);  // the reveal and the one choice
    EXPECT_EQ(played("entry_sfx.mp3"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, FinaleFirstTap,
                         ::testing::Values(FirstTapCase{"EatThenServe", true}, FirstTapCase{"ServeThenEat", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers two ways to cancel: the first touch moves off its button before it is released, the
// second is released far away with no move in between.
TEST_F(FinalePlayTest, ATouchThatLeavesAModeButtonChoosesNothing) {
    LEVEL = 1;
    openFinale();
    until(t0 + 1.6);
    Eat_View* v = view();
    const eng::Vec2 eat = centreOf(v->eatButton());
    driver.down(eat);
    driver.move(eng::Vec2(eat.x, eat.y + 150));
    driver.up(eng::Vec2(eat.x, eat.y + 150));  // released outside: cancelled
    driver.down(centreOf(v->serveButton()));
    driver.up(eng::Vec2(700, 900));
    until(now() + 1.0);
    EXPECT_FALSE(v->modeChosen());
    EXPECT_EQ(played("ZInOut.mp3"), 1u);
    // A choice switches input off at once, so input that is still on shows that none has begun.
    // The tap below needs it too.
    EXPECT_TRUE(inputOn());
    // The buttons still answer a real tap.
    driver.tap(eat);
    // Checked without a tick in between: the mode is decided inside the touch handler, not at the
    // next update.
    EXPECT_TRUE(v->modeChosen());
    EXPECT_FALSE(v->serveMode());
}

// ---- eat choice ------------------------------------------------------------------------

TEST_F(FinalePlayTest, EatingSlidesTheProductHomeAndTurnsInputBackOn1Point2SecondsAfterTheTap) {
    LEVEL = 4;
    openFinale();
    Eat_View* v = view();
    // Every time below counts from this tap. Most steps are sampled in pairs just before and just
    // after they are due, such as 0.45 and 0.55 for a step at 0.5 s.
    const double tap = tapEat();
    EXPECT_TRUE(v->modeChosen());
    EXPECT_FALSE(inputOn());
    const auto zoom = driver.recorder().soundsPlayed("ZInOut.mp3");
    // One play belongs to the reveal of the buttons and one to the choice, hence index 1 for the
    // tap's own sound.
    ASSERT_EQ(zoom.size(), 2u);
    EXPECT_NEAR(zoom[1].time, tap, kTol);

    until(tap + 0.45);
    EXPECT_NEAR(v->eatButton()->getScaleX(), 0.0f, kEps);
    EXPECT_NEAR(v->serveButton()->getScaleX(), 0.0f, kEps);
    EXPECT_TRUE(driver.recorder().soundsPlayed("entry_sfx.mp3").empty());
    EXPECT_NEAR(v->middlePart()->getPositionX(), 1300.0f, kEps);  // still waiting off screen
    // The back key and taps do nothing while input is off.
    driver.back();
    // The result of this tap and of the back key is checked only at the end, after input has come
    // back. A press that was held back and delivered late would therefore fail the test too.
    driver.tap(centreOf(v->recipeButton()));
    until(tap + 0.55);
    EXPECT_EQ(v->modeBackdrop()->getOpacity(), 0);
    const auto entry = driver.recorder().soundsPlayed("entry_sfx.mp3");
    ASSERT_EQ(entry.size(), 1u);
    EXPECT_NEAR(entry[0].time, tap + 0.5, kTol);

    // The canvas must not exist before the slide has ended, because the parts are baked where they
    // stand. At 0.97 s there is none; at 1.02 s the parts are home and it is there.
    until(tap + 0.97);
    EXPECT_EQ(v->canvas(), nullptr);
    until(tap + 1.02);
    const eng::Vec2 home = v->homePoint();
    EXPECT_EQ(home, eng::Vec2(384, 387));
    for (eng::Sprite* part : {v->backPart(), v->middlePart(), v->frontPart()}) {
        EXPECT_NEAR(part->getPositionX(), home.x, kEps);
        EXPECT_NEAR(part->getPositionY(), home.y, kEps);
    }
    ASSERT_NE(v->canvas(), nullptr);
    // Having a canvas is not enough to start biting: input stays off for about 0.2 s more, which
    // the samples at 1.18 s and 1.22 s pin down.
    EXPECT_FALSE(inputOn());
    until(tap + 1.18);
    EXPECT_FALSE(inputOn());
    until(tap + 1.22);
    EXPECT_TRUE(inputOn());
    // From here on the ignored back key and recipe tap are judged: same scene, nothing pushed on
    // the stack, no button sound and no open card.
    EXPECT_EQ(driver.sceneName(), "Eat_View");
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
    EXPECT_EQ(played("Other button.mp3"), 0u);
    EXPECT_FALSE(v->recipeOpen());
}

struct BakeCase {
    const char* name;
    int level;
    // With a cup only the ice cream, which is the middle part, is baked, and the back and front
    // stay sprites of their own.
    bool wholeProduct;  // the cone: back, middle and front part in the canvas
};

class FinaleBake : public FinalePlayTest, public ::testing::WithParamInterface<BakeCase> {};

// Checks the canvas in three steps: its size and place in the layer, the draw order of the parts
// around it, and single pixels of the baked picture.
TEST_P(FinaleBake, PutsTheEdiblePartsIntoARealPixelCanvas) {
    const BakeCase& c = GetParam();
    startEating(c.level);
    Eat_View* v = view();
    eng::RenderTexture* canvas = v->canvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->getPixelWidth(), 768);
    EXPECT_EQ(canvas->getPixelHeight(), 1024);
    EXPECT_EQ(canvas->getParent(), v);
    EXPECT_EQ(canvas->getLocalZOrder(), 3);
    // The centre of a 768 x 1024 area. The canvas therefore covers the layer one to one, and a
    // point of the layer can be looked up in the canvas without any offset.
    EXPECT_EQ(canvas->getPosition(), eng::Vec2(384, 512));
    // A count above two would be a reference that neither owner accounts for, and it would keep
    // the canvas alive after the view has gone.
    EXPECT_EQ(canvas->getReferenceCount(), 2u);  // the layer and the scene

    // Baked parts go behind the backdrop; the others stay sprites around the canvas.
    EXPECT_EQ(v->middlePart()->getLocalZOrder(), -100);
    // For a cup the order is back 0, canvas 3, front 4, so the ice cream lies between the two
    // halves and a bitten hole shows the cup's back. For a cone all three parts are in the canvas,
    // and a sprite left in front would hide the bites.
    EXPECT_EQ(v->backPart()->getLocalZOrder(), c.wholeProduct ? -100 : 0);
    EXPECT_EQ(v->frontPart()->getLocalZOrder(), c.wholeProduct ? -100 : 4);

    // The canvas shows the product where it stood: the top of the baked
    // parts at the home point (the cone's front, or the cup's ice cream
    // with its upper layers), nothing away from it.
    const eng::Vec2 home = v->homePoint();
    // Finds the part whose colour should win at the home point. The front covers the others on a
    // cone; on a cup it is the last child of the ice cream, as later children are drawn over
    // earlier ones, or the ice cream itself if it has none.
    eng::Node* top = v->frontPart();
    if (!c.wholeProduct) {
        top = v->middlePart();
        if (!top->getChildren().empty()) top = top->getChildren().back();
    }
    const Rgba want = placeholder(imageOf(top));
    const Rgba got = canvasAt(home);
    EXPECT_EQ(got.a, 255);
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.g, want.g);
    EXPECT_EQ(got.b, want.b);
    // Two points that must stay fully transparent: one 200 to the left of the product and one near
    // the layer's top left corner. A canvas filled with a background would fail here.
    EXPECT_EQ(canvasAt(eng::Vec2(home.x - 200, home.y)).a, 0);
    EXPECT_EQ(canvasAt(eng::Vec2(20, 1000)).a, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, FinaleBake,
                         ::testing::Values(BakeCase{"Level1Cup", 1, false}, BakeCase{"Level2Cone", 2, true},
                                           BakeCase{"Level3Cup", 3, false}, BakeCase{"Level4Cone", 4, true},
                                           BakeCase{"Level5Cup", 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinalePlayTest, TheBakeTakesTheDecorationsWithTheIceCream) {
    // Set before the view is opened, so that the decoration is already on the ice cream when the
    // bake happens.
    R1DECO_NO[1] = 2;  // "R1D_Use1_2.png" at (151, 200) on the ice cream
    startEating(1);
    Eat_View* v = view();
    ASSERT_NE(v->decoration(1), nullptr);
    // The decoration's position is in the ice cream's own space, so it goes through world space
    // into the layer's space, which is what canvasAt expects. The ice cream sprite still serves
    // for this after the bake: it moved back in draw order but kept its place.
    const eng::Vec2 at = v->middlePart()->convertToWorldSpace(v->decoration(1)->getPosition());
    const eng::Vec2 inLayer = v->convertToNodeSpace(at);
    const Rgba got = canvasAt(inLayer);
    const Rgba want = placeholder("R1D_Use1_2.png");
    EXPECT_EQ(got.a, 255);
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.g, want.g);
    EXPECT_EQ(got.b, want.b);
}

// What a player sees at a point of the layer: the frame's pixel there.
Rgba seenAt(eng::Node* scene, const Eat_View* v, eng::Vec2 layerPoint, const std::string& path) {
    // Works on the finished frame and not on the canvas, so it also covers where and how the
    // canvas is drawn. Each step that fails returns a default colour.
    if (!eng::snapshotToPNG(scene, 768, 1024, path)) return Rgba{};
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return Rgba{};
    // Must be set after the header has been read and before the size is taken: libpng converts to
    // this format, and PNG_IMAGE_SIZE depends on it. A 768 x 1024 frame needs 768 * 1024 * 4 =
    // 3145728 bytes.
    img.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(img));
    const bool ok = png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr) != 0;
    // Removed before the result is looked at, so a failed read leaves no file behind and the
    // caller can use the same path again.
    std::filesystem::remove(path);
    if (!ok) return Rgba{};
    const eng::Vec2 w = v->convertToWorldSpace(layerPoint);
    // World y grows upwards while the rows of the PNG run from the top down. In a frame 1024 high,
    // y = 387 is row 1024 - 1 - 387 = 636. The point has to lie inside the frame, as the index is
    // not checked.
    const int x = static_cast<int>(w.x), y = static_cast<int>(img.height) - 1 - static_cast<int>(w.y);
    // Four bytes per pixel, row by row. Column 384 of row 636 in a frame 768 wide starts at byte
    // (636 * 768 + 384) * 4 = 1955328.
    const std::size_t i = (static_cast<std::size_t>(y) * img.width + static_cast<std::size_t>(x)) * 4;
    return Rgba{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// Reading the canvas alone cannot tell whether it is shown in the right place. Here the home is at
// y = 387, so a picture drawn upside down would put the cone around 1024 - 387 = 637, and both
// samples would notice the shift.
TEST_F(FinalePlayTest, TheCanvasShowsTheBakedProductExactlyWhereItStood) {
    startEating(4);  // the whole cone is baked, its home well below the layer's middle
    Eat_View* v = view();
    const eng::Rect box = v->frontPart()->getBoundingBox();
    const Rgba cone = placeholder(imageOf(v->frontPart()));
    const std::string path = (assets_ / "frame.png").string();
    // The two samples enclose the cone's lower edge, 3 above it and 8 below it. A picture shifted
    // up by more than 3 loses the cone at the first point; one shifted down by more than 8 shows
    // it at the second.
    const Rgba inside = seenAt(driver.runningScene(), v, eng::Vec2(box.getMidX(), box.getMinY() + 3), path);
    EXPECT_EQ(inside.r, cone.r);
    EXPECT_EQ(inside.g, cone.g);
    EXPECT_EQ(inside.b, cone.b);
    const Rgba below = seenAt(driver.runningScene(), v, eng::Vec2(box.getMidX(), box.getMinY() - 8), path);
    EXPECT_FALSE(below.r == cone.r && below.g == cone.g && below.b == cone.b);
}

// ---- bites ----------------------------------------------------------------------------------

TEST_F(FinalePlayTest, ABiteCrunchesLeavesCrumbsAndPunchesAHoleOfTheBrushShapeKeepingTheColour) {
    startEating(1);
    Eat_View* v = view();
    const eng::Vec2 home = v->homePoint();  // (420, 336)
    const eng::Vec2 inside(home.x + 30, home.y);       // in the brush's disc
    // This point is 45 * 1.414 = about 64 from the centre and the other one 30, so the disc's edge
    // runs between them. A brush that erased its whole square would take the corner too.
    const eng::Vec2 corner(home.x + 45, home.y + 45);  // in its square, outside the disc
    const Rgba before = canvasAt(home);
    const Rgba beforeInside = canvasAt(inside);
    ASSERT_EQ(before.a, 255);
    // The corner has to be opaque beforehand, otherwise finding it kept after the bite would prove
    // nothing.
    ASSERT_EQ(canvasAt(corner).a, 255);

    const double at = now();
    // The driver taps in world coordinates while canvasAt takes points of the layer, hence the
    // conversion here and none in the pixel checks.
    driver.tap(world(home));
    const auto crunch = driver.recorder().soundsPlayed("eat.mp3");
    ASSERT_EQ(crunch.size(), 1u);
    EXPECT_NEAR(crunch[0].time, at, kTol);
    EXPECT_FLOAT_EQ(crunch[0].volume, 1.0f);
    EXPECT_FALSE(crunch[0].loop);

    const auto crumbs = particles(v, "biting.plist");
    ASSERT_EQ(crumbs.size(), 1u);
    EXPECT_NEAR(crumbs[0]->getPositionX(), home.x, 0.01f);
    EXPECT_NEAR(crumbs[0]->getPositionY(), home.y, 0.01f);
    EXPECT_EQ(crumbs[0]->getLocalZOrder(), 11);
    // The brush itself is moved to the bite, since the hole is punched wherever it stands.
    EXPECT_NEAR(v->eraser()->getPositionX(), home.x, 0.01f);
    EXPECT_NEAR(v->eraser()->getPositionY(), home.y, 0.01f);

    // Alpha gone under the disc, colour as it was; the square's corner kept.
    const Rgba hole = canvasAt(home);
    EXPECT_EQ(hole.a, 0);
    EXPECT_EQ(hole.r, before.r);
    EXPECT_EQ(hole.g, before.g);
    EXPECT_EQ(hole.b, before.b);
    const Rgba holeInside = canvasAt(inside);
    EXPECT_EQ(holeInside.a, 0);
    EXPECT_EQ(holeInside.r, beforeInside.r);
    EXPECT_EQ(canvasAt(corner).a, 255);
}

TEST_F(FinalePlayTest, BitesFollowTheSoundSwitch) {
    // The switch changes the volume and not whether the clip is played: the recorder still sees
    // one crunch, at volume 0 where the bite with sound on has 1.
    MUSIC = 0;
    startEating(1);
    driver.tap(world(view()->homePoint()));
    const auto crunch = driver.recorder().soundsPlayed("eat.mp3");
    ASSERT_EQ(crunch.size(), 1u);
    EXPECT_FLOAT_EQ(crunch[0].volume, 0.0f);
}

TEST_F(FinalePlayTest, ATouchOffTheIceCreamIsNoBite) {
    startEating(1);
    Eat_View* v = view();
    // The ice cream sprite lies behind the backdrop after the bake, yet its box is still what
    // decides whether a touch is a bite. The first tap is only 5 beyond its right edge.
    const eng::Rect box = v->middlePart()->getBoundingBox();
    driver.tap(world(box.getMaxX() + 5, box.getMidY()));
    driver.tap(world(600, 700));
    EXPECT_EQ(played("eat.mp3"), 0u);
    EXPECT_TRUE(particles(v, "biting.plist").empty());
    EXPECT_EQ(v->biteCount(), 0);
}

// Each tap hits the same spot. The first hides 13 and leaves 14 to 30, count 1; the third hides
// 15, count 3; after six taps nothing is left there to count.
TEST_F(FinalePlayTest, OnlyTheFirstVisibleTargetUnderABiteCounts) {
    startEating(1);
    Eat_View* v = view();
    const eng::Vec2 spot = v->homePoint();
    // Targets 13 to 17 and 30 of level 1's layout lie around the home
    // point; the first still visible of them is taken each time.
    const int expected[] = {13, 14, 15, 16, 17, 30};
    int bites = 0;
    for (int target : expected) {
        ++bites;
        SCOPED_TRACE(target);
        ASSERT_TRUE(v->biteTarget(target)->isVisible());
        driver.tap(world(spot));
        EXPECT_FALSE(v->biteTarget(target)->isVisible());
        EXPECT_EQ(v->biteCount(), bites);
        for (int later : expected) {
            // Only higher numbers are checked, because the lower ones were hidden by earlier taps.
            // This is what shows that one bite does not clear every target it touches.
            if (later > target) {
                EXPECT_TRUE(v->biteTarget(later)->isVisible()) << later;
            }
        }
    }
    // A spot already bitten clean: sound, crumbs and a hole, but no count.
    driver.tap(world(spot));
    EXPECT_EQ(v->biteCount(), 6);
    // Seven crunches against six counted bites: the effects belong to any touch on the ice cream,
    // the count only to a target that was still visible.
    EXPECT_EQ(played("eat.mp3"), 7u);
    EXPECT_EQ(particles(v, "biting.plist").size(), 7u);
}

TEST_F(FinalePlayTest, AnEdgeOfTheIceCreamWithNoTargetPlaysAndPunchesButCountsNothing) {
    startEating(1);
    Eat_View* v = view();
    const eng::Rect box = v->middlePart()->getBoundingBox();
    // Two inside the right and bottom edges, so the box is hit while no target is. The alpha check
    // below shows that such a bite still erases.
    const eng::Vec2 edge(box.getMaxX() - 2, box.getMinY() + 2);  // under no target of the layout
    driver.tap(world(edge));
    EXPECT_EQ(v->biteCount(), 0);
    EXPECT_EQ(played("eat.mp3"), 1u);
    EXPECT_EQ(particles(v, "biting.plist").size(), 1u);
    EXPECT_EQ(canvasAt(edge).a, 0);
}

TEST_F(FinalePlayTest, TheTenthCountedBiteFinishesTheEatingInItsOwnHandler) {
    startEating(1);
    Eat_View* v = view();
    const double finish = eatToFinish();
    // A negative time means that the eating never finished, and every time derived from it below
    // would be meaningless.
    ASSERT_GE(finish, 0);
    EXPECT_TRUE(v->finished());
    // Up to the finish the count equals the number of hidden targets. Afterwards it reads 15 while
    // ten are hidden, so it must not be taken for the number of bites any more.
    EXPECT_EQ(v->biteCount(), 15);
    const auto zoom = driver.recorder().soundsPlayed("ZInOut.mp3");
    ASSERT_EQ(zoom.size(), 3u);
    EXPECT_NEAR(zoom[2].time, finish, kTol);
    // Both buttons are parked far outside the screen, where no touch can reach them while the
    // popup is up.
    EXPECT_EQ(v->levelButton()->getPosition(), eng::Vec2(100000, 100000));
    EXPECT_EQ(v->recipeButton()->getPosition(), eng::Vec2(100000, 100000));
    // More bites than ten were taken in all; ten of them counted.
    int hidden = 0;
    for (int n = 1; n <= 50; ++n) hidden += v->biteTarget(n)->isVisible() ? 0 : 1;
    EXPECT_EQ(hidden, 10);

    until(finish + 0.45);
    EXPECT_EQ(v->goodJobBackdrop()->getOpacity(), 255);
    until(finish + 0.55);
    EXPECT_NEAR(v->goodJobPopup()->getScaleX(), 1.3f, kEps);
    EXPECT_NEAR(v->goodJobPopup()->getScaleY(), 1.3f, kEps);

    // No touch bites any more.
    const std::size_t crunches = played("eat.mp3");
    driver.tap(world(v->homePoint()));
    EXPECT_EQ(played("eat.mp3"), crunches);
}

TEST_F(FinalePlayTest, TheCheerFollowsOneSecondAfterTheFinish) {
    eng::seedRandom(7);
    startEating(1);
    const double finish = eatToFinish();
    ASSERT_GE(finish, 0);
    until(finish + 0.95);
    EXPECT_EQ(played("ParticleSound2.mp3"), 0u);
    until(finish + 1.05);
    const auto cheer = driver.recorder().soundsPlayed("ParticleSound2.mp3");
    ASSERT_EQ(cheer.size(), 1u);
    EXPECT_NEAR(cheer[0].time, finish + 1.0, kTol);
    // The sum is checked so that the test holds whichever of the two clips the seed leads to, but
    // fails if both or neither play.
    EXPECT_EQ(played("vac_snd_12.mp3") + played("vac_snd_4.mp3"), 1u);
    const auto burst = particles(view(), "FullScreenPar_3.plist");
    ASSERT_EQ(burst.size(), 1u);
    EXPECT_EQ(burst[0]->getPosition(), eng::Vec2(384, 512));
    EXPECT_EQ(burst[0]->getLocalZOrder(), 50);
    EXPECT_FLOAT_EQ(burst[0]->getScaleX(), 1.0f);
}

TEST_F(FinalePlayTest, TheCheerClipIsEitherOfTwoAtTheSoundSwitchVolume) {
    // Over several runs of the random source both clips come up.
    bool heard12 = false, heard4 = false;
    MUSIC = 0;
    for (std::uint32_t seed = 1; seed <= 12 && !(heard12 && heard4); ++seed) {
        eng::seedRandom(seed);
        // Without this, clips from earlier rounds would be found again in the later ones.
        driver.recorder().clear();
        startEating(1);
        const double finish = eatToFinish();
        ASSERT_GE(finish, 0);
        until(finish + 1.05);
        for (const char* clip : {"vac_snd_12.mp3", "vac_snd_4.mp3"})
            for (const Event& e : driver.recorder().soundsPlayed(clip)) {
                EXPECT_FLOAT_EQ(e.volume, 0.0f);
                (std::string(clip) == "vac_snd_12.mp3" ? heard12 : heard4) = true;
            }
        // Route 17 leads to the level select, so the next round opens a fresh finale. The wait of
        // 0.6 s covers the 0.5 s fade.
        LEVEL_NO = 17;
        Gen.replaceScreen();
        until(now() + 0.6);
    }
    EXPECT_TRUE(heard12);
    EXPECT_TRUE(heard4);
}

// ---- decisions ---------------------------------------------------------------------------------

TEST_F(FinalePlayTest, TheTenthBitesOwnTouchCannotPressAGoodJobButton) {
    startEating(1);
    Eat_View* v = view();
    ASSERT_GE(eatToFinish(), 0);
    // No frame has passed since the finishing bite, so the popup is still at scale 0 although it
    // is already opaque. A pressed button would have turned the popup's or its own opacity to 254.
    EXPECT_FLOAT_EQ(v->goodJobPopup()->getScaleX(), 0.0f);  // the finish has only begun
    EXPECT_EQ(v->goodJobPopup()->getOpacity(), 255);
    EXPECT_EQ(v->nextButton()->getOpacity(), 255);
    EXPECT_EQ(played("Other button.mp3"), 0u);
    EXPECT_EQ(LEVEL_NO, 16);
    // Switches happen at a later update, so a wrongly accepted press would only become visible
    // after some time.
    until(now() + 1.5);
    EXPECT_EQ(driver.sceneName(), "Eat_View");
    EXPECT_FALSE(v->leaving());
}

TEST_F(FinalePlayTest, WithoutACanvasDrawTextureDrawsNothing) {
    LEVEL = 1;
    openFinale();
    Eat_View* v = view();
    ASSERT_EQ(v->canvas(), nullptr);
    v->drawTexture();  // before the eat choice has made the canvas
    EXPECT_EQ(v->canvas(), nullptr);
    // The brush is still at its parking place, so the call has neither drawn nor moved it.
    EXPECT_EQ(v->eraser()->getPosition(), eng::Vec2(1000000, 100000));
}

TEST_F(FinalePlayTest, TheParkedBrushErasesNothing) {
    startEating(1);
    Eat_View* v = view();
    // A copy of the pixels, taken so that the comparison is between two states and not between the
    // canvas and itself.
    const eng::PixelBuffer before = v->canvas()->pixels();
    v->drawTexture();  // the brush waits far away until the first bite
    EXPECT_EQ(v->canvas()->pixels(), before);
}

class FinaleForeverCrumbs : public FinalePlayTest {
protected:
    void prepareAssets() override {
        // A duration of -1 means endless emission in this particle format. Such a system never
        // finishes by itself, so the crumbs have to be given an end by the view.
        writeAsset("biting.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>duration</key><real>-1</real></dict></plist>\n");
    }
};

TEST_F(FinalePlayTest, BiteCrumbsRemoveThemselvesWhenDone) {
    startEating(1);
    Eat_View* v = view();
    driver.tap(world(v->homePoint()));
    // Puts the two bites into different frames, so each of the systems has to end on its own time.
    driver.tick();
    driver.tap(world(v->homePoint()));
    ASSERT_EQ(particles(v, "biting.plist").size(), 2u);
    until(now() + 1.1);
    EXPECT_TRUE(particles(v, "biting.plist").empty());
}

// Same limit as for ordinary crumbs: gone 1.1 s after the bite, whatever the description says.
TEST_F(FinaleForeverCrumbs, EvenWhenTheirDescriptionRunsForever) {
    startEating(1);
    Eat_View* v = view();
    driver.tap(world(v->homePoint()));
    ASSERT_EQ(particles(v, "biting.plist").size(), 1u);
    until(now() + 1.1);
    EXPECT_TRUE(particles(v, "biting.plist").empty());
}

TEST_F(FinalePlayTest, ALevelWithoutAProductStillGivesInputBackAfterTheEatChoice) {
    // A level with no product: there are no parts to slide or bake, but the steps after them must
    // still run, or the player would be left with input off.
    LEVEL = 9;
    openFinale();
    Eat_View* v = view();
    ASSERT_EQ(v->middlePart(), nullptr);
    const double tap = tapEat();
    EXPECT_FALSE(inputOn());
    until(tap + 1.22);
    EXPECT_TRUE(inputOn());
    ASSERT_NE(v->canvas(), nullptr);
    EXPECT_EQ(v->canvas()->pixelAt(384, 512), 0u);  // nothing to bake
    driver.tap(world(384, 512));
    // The canvas exists but there is no ice cream to hit, so a tap in its middle has to pass
    // without a crunch.
    EXPECT_EQ(played("eat.mp3"), 0u);
    driver.back();
    until(now() + 0.6);
    EXPECT_EQ(driver.sceneName(), "LevelScreen");
}

}  // namespace
