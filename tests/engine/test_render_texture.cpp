// Render textures and snapshots: the software rasteriser, blend functions,
// colour mask, transforms, PNG output.
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace {

using eng::BlendFactor;
using eng::BlendFunc;
using eng::ColorMask;
using eng::Node;
using eng::RenderTexture;
using eng::Sprite;
using eng::Vec2;

// Channels are int, so that differences can go negative and sums can pass 255 without wrapping.
// Whether the colour is premultiplied depends on its source: texture pixels are, pixels read from
// a PNG are not.
struct RGBA {
    int r = 0, g = 0, b = 0, a = 0;
};

// Red sits in the top byte and alpha in the lowest: 0x0a141e28 becomes (10, 20, 30, 40).
RGBA split(std::uint32_t v) {
    return RGBA{static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                static_cast<int>(v & 0xff)};
}

std::string show(const RGBA& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// Channel-wise comparison with a rounding tolerance.
::testing::AssertionResult near(const RGBA& got, const RGBA& want, int tol = 1) {
    // Each channel may differ by tol on its own; a tolerance of 0 demands equality.
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol &&
        std::abs(got.a - want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << show(got) << ", want " << show(want);
}

// Counts y from the bottom. Coordinates outside the texture read as (0, 0, 0, 0), so a mistyped
// probe looks like a transparent pixel and does not fail by itself.
RGBA at(const RenderTexture* rt, int x, int y) { return split(rt->pixelAt(x, y)); }

// The colour a sprite created with this name is expected to show when it has no real image.
// Different names let a test tell which sprite covers a pixel.
RGBA placeholder(const std::string& file) { return split(eng::placeholderColor(file)); }

// Maps 0..255 to the 0..1 range that clear() takes; ClearHonoursTheColourMask checks that the way
// back to bytes is exact.
float unit(int v) { return static_cast<float>(v) / 255.0f; }

// A PNG read back with libpng (rows top to bottom, straight RGBA).
struct Png {
    // Stays false unless the whole image was decoded, so check it before reading pixels: after a
    // failure the size is 0 x 0.
    bool ok = false;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // (x, y) with y counted from the bottom, as in the engine.
    RGBA at(int x, int y) const {
        // Flips the row, as PNG rows start at the top. In a 3 x 2 image (0, 0) lies in row 1, at
        // byte (1 * 3 + 0) * 4 = 12, and (2, 1) in row 0, at byte 8. There is no range check, so x
        // and y must lie inside the image.
        const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
        return RGBA{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

Png readPng(const std::string& path) {
    Png out;
    png_image img{};
    // libpng checks this field when it begins, so it has to be set before the first call.
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return out;
    // Set after the begin call, which fills in the file's own format, and before PNG_IMAGE_SIZE,
    // which computes the buffer size from the format. Whatever the file holds is then converted to
    // 8-bit RGBA.
    img.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    // A row stride of 0 lets libpng use tightly packed rows, which is the layout Png::at()
    // computes its index for.
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        return out;
    }
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.ok = true;
    return out;
}

// Writes a straight-alpha RGBA image (rows top to bottom) as a PNG.
bool writePng(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgba) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    // Rows are packed at w * 4 bytes, so rgba must hold at least w * h * 4 bytes; nothing here
    // checks that.
    const int ok = png_image_write_to_file(&img, path.c_str(), 0, rgba.data(), w * 4, nullptr);
    png_image_free(&img);
    return ok != 0;
}

// A test name from a case's `what`, non-alphanumerics as underscores.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    // gtest accepts only letters, digits and underscores in parameter names, and they must differ
    // within a suite. "erase alpha only, half" becomes "erase_alpha_only__half", so two texts that
    // differ only in punctuation would clash.
    std::string n = info.param.what;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

// Gives each test a reset director, an empty asset cache and a temporary directory of its own, and
// offers helpers that build sprites and filled textures and draw one into another.
class RenderTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Some tests point the asset directory at their temporary directory; TearDown() puts this
        // one back.
        savedDir_ = eng::assets::assetDirectory();
        eng::Director::getInstance()->reset();
        eng::assets::clearCache();
        // Names of parameterised tests contain a slash, which would otherwise split the directory
        // name into nested directories.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        // The process id keeps test processes running at the same time apart, the test name the
        // tests within one process.
        tempDir_ = std::filesystem::temp_directory_path() /
                   ("render_texture_test_" + std::to_string(::getpid()) + "_" + name);
        // Removes what an earlier run with the same process id may have left, so that a test never
        // reads old output.
        std::filesystem::remove_all(tempDir_);
        std::filesystem::create_directories(tempDir_);
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::assets::setAssetDirectory(savedDir_);
        // Emptied after the directory is restored, so that images loaded from the temporary
        // directory do not reach the next test under the same name.
        eng::assets::clearCache();
        std::error_code ec;
        // The error code overload does not throw, so a directory that cannot be removed does not
        // fail the test.
        std::filesystem::remove_all(tempDir_, ec);
    }
    std::string temp(const std::string& name) const { return (tempDir_ / name).string(); }

    // A placeholder sprite of a given content size, anchored at its
    // bottom-left corner.
    static Sprite* box(const std::string& file, float w, float h, Vec2 at) {
        Sprite* s = Sprite::create(file);
        s->setContentSize(eng::Size(w, h));
        // With the anchor in the corner the position is the lower left edge: size 10 x 10 at (5,
        // 5) covers 5..15 in both directions. Scaling and rotation then also turn about that
        // corner.
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(at);
        return s;
    }
    // A render texture filled with one premultiplied colour, placed so that
    // visiting it covers (0, 0)-(w, h) of another texture.
    static RenderTexture* solid(int w, int h, RGBA c) {
        RenderTexture* rt = RenderTexture::create(w, h);
        // The values go into the buffer as given, so c must already be premultiplied, as kSemi is.
        rt->clear(unit(c.r), unit(c.g), unit(c.b), unit(c.a));
        // A render texture is drawn centred on its position; half its size puts its lower left
        // corner at (0, 0).
        rt->setPosition(w / 2.0f, h / 2.0f);
        return rt;
    }
    static void draw(RenderTexture* target, Node* node, const ColorMask& mask = ColorMask{}) {
        target->begin();
        target->setColorMask(mask);
        target->visit(node);
        // The full mask is put back because clear() obeys the mask too, and a later clear or draw
        // on this texture would otherwise change only some channels.
        target->setColorMask(ColorMask{});
        target->end();
    }

    // The asset directory in use before the test, written back in TearDown().
    std::string savedDir_;
    std::filesystem::path tempDir_;
};

// ---- the buffer -----------------------------------------------------------

TEST_F(RenderTextureTest, FreshTextureIsTransparentWithItsSpriteAsChild) {
    RenderTexture* rt = RenderTexture::create(64, 32);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getPixelWidth(), 64);
    EXPECT_EQ(rt->getPixelHeight(), 32);
    ASSERT_EQ(rt->pixels().size(), 64u * 32u * 4u);
    // ASSERT stops at the first wrong byte instead of reporting up to 8192 of them.
    for (std::uint8_t v : rt->pixels()) ASSERT_EQ(v, 0);
    ASSERT_NE(rt->getSprite(), nullptr);
    EXPECT_EQ(rt->getSprite()->getParent(), rt);
    EXPECT_EQ(rt->getSprite()->getContentSize(), eng::Size(64, 32));
}

TEST_F(RenderTextureTest, ReadsOutsideTheBufferGiveZero) {
    RenderTexture* rt = RenderTexture::create(4, 4);
    // Filled with white, so that a zero can only come from the range check and not from the
    // buffer. The probes below sit one step outside each edge.
    rt->clear(1, 1, 1, 1);
    EXPECT_EQ(rt->pixelAt(0, 0), 0xffffffffu);
    EXPECT_EQ(rt->pixelAt(-1, 0), 0u);
    EXPECT_EQ(rt->pixelAt(0, -1), 0u);
    EXPECT_EQ(rt->pixelAt(4, 0), 0u);
    EXPECT_EQ(rt->pixelAt(0, 4), 0u);
}

TEST_F(RenderTextureTest, InvalidSizesAreRefused) {
    EXPECT_EQ(RenderTexture::create(-1, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, 1 << 20), nullptr);
    // Unlike a negative or an oversized request, 0 x 0 gives a texture. Drawing into it must do
    // nothing, and saving it must report failure.
    RenderTexture* empty = RenderTexture::create(0, 0);
    ASSERT_NE(empty, nullptr);
    empty->begin();
    empty->visit(box("a.png", 10, 10, Vec2()));
    empty->end();
    EXPECT_EQ(empty->pixelAt(0, 0), 0u);
    EXPECT_FALSE(empty->saveToPNG(temp("empty.png")));
}

TEST_F(RenderTextureTest, ClearHonoursTheColourMask) {
    RenderTexture* rt = RenderTexture::create(8, 8);
    rt->beginWithClear(unit(10), unit(20), unit(30), unit(40));
    rt->end();
    EXPECT_TRUE(near(at(rt, 7, 7), {10, 20, 30, 40}, 0));
    ColorMask m;
    m.r = false;
    m.a = false;
    // The mask also works outside begin() and end(). Red and alpha are blocked and keep 10 and 40,
    // while green and blue take the new 255.
    rt->setColorMask(m);
    rt->clear(1, 1, 1, 1);
    EXPECT_TRUE(near(at(rt, 3, 3), {10, 255, 255, 40}, 0));
}

// ---- where things land ------------------------------------------------

struct CoverCase {
    // A probed pixel and whether the 100 x 100 sprite should cover it.
    int x, y;
    bool covered;
};

class SpritePlacement : public RenderTextureTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(SpritePlacement, CentredSpriteCoversItsBoxWithOriginBottomLeft) {
    const CoverCase& c = GetParam();
    RenderTexture* rt = RenderTexture::create(200, 200);
    Sprite* s = Sprite::create("rt_place.png");
    s->setContentSize(eng::Size(100, 100));
    s->setPosition(50, 60);  // anchor (0.5, 0.5): x 0..100, y 10..110
    draw(rt, s);
    EXPECT_TRUE(near(at(rt, c.x, c.y), c.covered ? placeholder("rt_place.png") : RGBA{}, 0))
        << "pixel " << c.x << "," << c.y;
}

// Pixels come in pairs around the edges: x 99 is inside and 100 outside, y 10 inside and 9
// outside, y 109 inside and 110 outside. The lower edge belongs to the box, the upper one does
// not.
INSTANTIATE_TEST_SUITE_P(Pixels, SpritePlacement,
                         ::testing::Values(CoverCase{0, 10, true}, CoverCase{99, 109, true}, CoverCase{50, 60, true},
                                           CoverCase{100, 60, false}, CoverCase{50, 9, false},
                                           CoverCase{50, 110, false}, CoverCase{150, 150, false}));

TEST_F(RenderTextureTest, VisitUsesTheNodesOwnTransformNotItsAncestors) {
    // The texture is filled in the visited node's parent space: a node drawn
    // from a layer lands where it stands in the layer, whatever the layer's
    // own transform.
    Node* far = Node::create();
    far->setPosition(100, 100);
    far->setScale(3);
    Node* parent = Node::create();
    parent->setPosition(10, 10);
    parent->setScale(2);
    far->addChild(parent);
    parent->addChild(box("rt_chain.png", 10, 10, Vec2(5, 5)));  // parent space 5..15 -> texture 20..40
    RenderTexture* rt = RenderTexture::create(64, 64);
    // Only the position and scale of parent count: 10 + 2 * 5 = 20 and 10 + 2 * 15 = 40. If the
    // transform of far were applied as well, the box would start at 100 + 3 * 20 = 160, outside
    // the 64 pixel texture.
    draw(rt, parent);
    const RGBA p = placeholder("rt_chain.png");
    EXPECT_TRUE(near(at(rt, 20, 20), p, 0));
    EXPECT_TRUE(near(at(rt, 39, 39), p, 0));
    EXPECT_TRUE(near(at(rt, 19, 30), {}, 0));
    EXPECT_TRUE(near(at(rt, 40, 30), {}, 0));
    EXPECT_TRUE(near(at(rt, 30, 19), {}, 0));
}

TEST_F(RenderTextureTest, RotationTurnsTheSpriteClockwise) {
    RenderTexture* rt = RenderTexture::create(100, 100);
    // Left half of a 40 x 10 strip marked: after a quarter turn clockwise
    // the strip stands upright and its left end points up.
    Node* strip = Node::create();
    // A plain node needs a size of its own here, or the centre anchor would have nothing to refer
    // to and the strip would turn about its corner.
    strip->setContentSize(eng::Size(40, 10));
    strip->setAnchorPoint(Vec2(0.5f, 0.5f));
    strip->setPosition(50, 50);
    strip->setRotation(90);
    strip->addChild(box("rt_strip.png", 40, 10, Vec2(0, 0)));
    // The higher z draws the mark over the strip; both start at the left end.
    strip->addChild(box("rt_end.png", 20, 10, Vec2(0, 0)), 1);
    draw(rt, strip);
    // The turned strip covers x 45..55 and y 30..70, with the marked half at y 50..70. Turned the
    // other way, the mark would show at (50, 35) instead.
    EXPECT_TRUE(near(at(rt, 50, 65), placeholder("rt_end.png"), 0));
    EXPECT_TRUE(near(at(rt, 50, 35), placeholder("rt_strip.png"), 0));
    EXPECT_TRUE(near(at(rt, 44, 50), {}, 0));
    EXPECT_TRUE(near(at(rt, 55, 50), {}, 0));
    EXPECT_TRUE(near(at(rt, 50, 71), {}, 0));
}

// The two flips and the sample point where the mark, top left in the source, must turn up.
struct FlipCase {
    bool flipX, flipY;
    int markX, markY;  // a pixel in the quadrant where the mark lands
};

class SpriteFlip : public RenderTextureTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(SpriteFlip, FlipsMirrorTheImage) {
    const FlipCase& c = GetParam();
    // Source: green with the top-left quadrant marked.
    RenderTexture* src = solid(20, 10, {0, 255, 0, 255});
    // Covers x 0..10 and y 5..10 of the 20 x 10 source, exactly its top left quadrant.
    draw(src, box("rt_mark.png", 10, 5, Vec2(0, 5)));
    // The flip belongs to the inner sprite that shows the texture, not to the render texture node.
    src->getSprite()->setFlippedX(c.flipX);
    src->getSprite()->setFlippedY(c.flipY);
    RenderTexture* dst = RenderTexture::create(20, 10);
    draw(dst, src);
    const RGBA mark = placeholder("rt_mark.png"), green{0, 255, 0, 255};
    // One sample per quadrant, chosen as mirror images: 19 - 2 = 17 and 9 - 2 = 7. All four are
    // checked, so a mark that is copied instead of moved fails too.
    const int xs[2] = {2, 17}, ys[2] = {2, 7};
    for (int x : xs)
        for (int y : ys)
            EXPECT_TRUE(near(at(dst, x, y), (x == c.markX && y == c.markY) ? mark : green, 0)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Flips, SpriteFlip,
                         ::testing::Values(FlipCase{false, false, 2, 7}, FlipCase{true, false, 17, 7},
                                           FlipCase{false, true, 2, 2}, FlipCase{true, true, 17, 2}));

// The child's z and the name of the sprite that must end up on top.
struct OrderCase {
    int childZ;
    const char* shown;
};

class ChildOrder : public RenderTextureTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ChildOrder, NegativeZDrawsBeforeTheParent) {
    Sprite* parent = box("rt_parent.png", 40, 40, Vec2(10, 10));
    // The child covers the parent exactly, so the probed pixel shows whichever of the two was
    // drawn last. A child with z 0 still comes after its parent.
    parent->addChild(box("rt_child.png", 40, 40, Vec2(0, 0)), GetParam().childZ);
    RenderTexture* rt = RenderTexture::create(64, 64);
    draw(rt, parent);
    EXPECT_TRUE(near(at(rt, 30, 30), placeholder(GetParam().shown), 0));
}

INSTANTIATE_TEST_SUITE_P(Z, ChildOrder,
                         ::testing::Values(OrderCase{-1, "rt_parent.png"}, OrderCase{0, "rt_child.png"},
                                           OrderCase{1, "rt_child.png"}));

// Three visibility flags for a chain of root, middle and leaf, followed by which of the two
// sprites should appear.
struct VisibilityCase {
    bool rootVisible, middleVisible, leafVisible;
    bool rootDrawn, leafDrawn;
};

class Visibility : public RenderTextureTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(Visibility, HiddenNodesAndTheirSubtreesAreNotDrawn) {
    const VisibilityCase& c = GetParam();
    Sprite* root = box("rt_root.png", 10, 10, Vec2(0, 0));
    Node* middle = Node::create();
    // Moves the leaf to x 20..30, beside the root at 0..10, so that each can be probed without the
    // other covering it.
    middle->setPosition(20, 0);
    root->addChild(middle);
    Sprite* leaf = box("rt_leaf.png", 10, 10, Vec2(0, 0));
    middle->addChild(leaf);
    root->setVisible(c.rootVisible);
    middle->setVisible(c.middleVisible);
    leaf->setVisible(c.leafVisible);
    RenderTexture* rt = RenderTexture::create(40, 10);
    draw(rt, root);
    EXPECT_TRUE(near(at(rt, 5, 5), c.rootDrawn ? placeholder("rt_root.png") : RGBA{}, 0));
    EXPECT_TRUE(near(at(rt, 25, 5), c.leafDrawn ? placeholder("rt_leaf.png") : RGBA{}, 0));
}

// In the third row the leaf's own flag is true, yet its hidden parent keeps it from being drawn;
// in the last row the hidden root takes the whole subtree with it.
INSTANTIATE_TEST_SUITE_P(Flags, Visibility,
                         ::testing::Values(VisibilityCase{true, true, true, true, true},
                                           VisibilityCase{true, true, false, true, false},
                                           VisibilityCase{true, false, true, true, false},
                                           VisibilityCase{false, true, true, false, false}));

TEST_F(RenderTextureTest, VisitOutsideBeginEndDrawsNothing) {
    RenderTexture* rt = RenderTexture::create(20, 20);
    // Tried both before the first begin() and after an end(), since a visit must be ignored in
    // either state.
    rt->visit(box("rt_out.png", 20, 20, Vec2()));
    EXPECT_EQ(rt->pixelAt(10, 10), 0u);
    rt->begin();
    rt->end();
    rt->visit(box("rt_out.png", 20, 20, Vec2()));
    EXPECT_EQ(rt->pixelAt(10, 10), 0u);
}

// A position and scale that leave nothing to draw inside the texture; what only labels the failure
// message.
struct DegenerateCase {
    const char* what;
    float x, y, scale;
};

class Degenerate : public RenderTextureTest, public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(Degenerate, UndrawableSpritesLeaveTheTextureAlone) {
    const DegenerateCase& c = GetParam();
    RenderTexture* rt = RenderTexture::create(32, 32);
    Sprite* s = box("rt_degenerate.png", 10, 10, Vec2(c.x, c.y));
    s->setScale(c.scale);
    draw(rt, s);
    for (std::uint8_t v : rt->pixels()) ASSERT_EQ(v, 0) << c.what;
}

// The last two rows matter for the rasteriser's bounds: comparisons with NaN are false, so a plain
// range test may let it through, and converting NaN or infinity to an integer is undefined in C++.
INSTANTIATE_TEST_SUITE_P(Cases, Degenerate,
                         ::testing::Values(DegenerateCase{"scale 0", 5, 5, 0},
                                           DegenerateCase{"parked far away", 1000000, 100000, 1},
                                           DegenerateCase{"left of the texture", -20, 5, 1},
                                           DegenerateCase{"not a number", NAN, 5, 1},
                                           DegenerateCase{"infinite scale", 5, 5, INFINITY}));

TEST_F(RenderTextureTest, HugeSpriteFillsTheWholeTexture) {
    RenderTexture* rt = RenderTexture::create(32, 32);
    Sprite* s = Sprite::create("rt_huge.png");
    s->setContentSize(eng::Size(10, 10));
    s->setPosition(16, 16);
    // The sprite becomes ten million units wide, so its area has to be clipped to the 32 x 32
    // pixels before they are walked. Both opposite corners are probed.
    s->setScale(1e6f);
    draw(rt, s);
    EXPECT_TRUE(near(at(rt, 0, 0), placeholder("rt_huge.png"), 0));
    EXPECT_TRUE(near(at(rt, 31, 31), placeholder("rt_huge.png"), 0));
}

// ---- blending ---------------------------------------------------------------

// Destination (51, 102, 153, 204); opaque source (102, 51, 255, 255); half
// transparent premultiplied source (60, 30, 0, 120).
constexpr RGBA kDst{51, 102, 153, 204};
// Like kDst, built from multiples of 51, which are fifths of 255. Products therefore stay easy to
// check by hand: 102 * 204 / 255 is 81.6, expected as 82.
constexpr RGBA kOpaque{102, 51, 255, 255};
// No colour channel exceeds alpha, as premultiplied colours require.
constexpr RGBA kSemi{60, 30, 0, 120};

// Source and destination factors, the choice between kSemi and kOpaque, the channel mask, and the
// pixel expected over kDst. what also becomes the test name through caseName().
struct BlendCase {
    const char* what;
    BlendFactor src, dst;
    bool semi;
    ColorMask mask;
    RGBA want;
};

constexpr ColorMask kAll{};
// The eraser's mask: only alpha is written, the colour below stays.
constexpr ColorMask kAlphaOnly{false, false, false, true};
constexpr ColorMask kRedGreen{true, true, false, false};

class Blending : public RenderTextureTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Blending, ResultFollowsTheFactorsAndTheMask) {
    const BlendCase& c = GetParam();
    RenderTexture* dst = solid(8, 8, kDst);
    RenderTexture* src = solid(8, 8, c.semi ? kSemi : kOpaque);
    // Set on the inner sprite, because that is the node whose pixels are blended into dst.
    src->getSprite()->setBlendFunc(BlendFunc{c.src, c.dst});
    draw(dst, src, c.mask);
    // Uses the default tolerance of 1, as the expected values are rounded by hand; the exact
    // rounding is the subject of ExactOver.
    EXPECT_TRUE(near(at(dst, 4, 4), c.want)) << c.what;
    EXPECT_TRUE(near(at(dst, 0, 7), c.want)) << c.what;
}

using F = BlendFactor;
// Each channel is source * source factor + destination * destination factor, capped at 255. For
// "premultiplied over, half" the destination factor is (255 - 120) / 255, so red is 60 + 51 * 135
// / 255 = 87 and alpha 120 + 204 * 135 / 255 = 228. "add saturates" would give 255 + 153 = 408 in
// blue and stops at 255. Channels blocked by the mask keep the value of kDst.
INSTANTIATE_TEST_SUITE_P(
    Table, Blending,
    ::testing::Values(
        BlendCase{"copy", F::One, F::Zero, false, kAll, kOpaque},
        BlendCase{"keep", F::Zero, F::One, false, kAll, kDst},
        BlendCase{"wipe", F::Zero, F::Zero, false, kAll, {0, 0, 0, 0}},
        BlendCase{"premultiplied over, opaque", F::One, F::OneMinusSrcAlpha, false, kAll, kOpaque},
        BlendCase{"premultiplied over, half", F::One, F::OneMinusSrcAlpha, true, kAll, {87, 84, 81, 228}},
        BlendCase{"straight over, half", F::SrcAlpha, F::OneMinusSrcAlpha, true, kAll, {55, 68, 81, 164}},
        BlendCase{"erase", F::Zero, F::OneMinusSrcAlpha, false, kAll, {0, 0, 0, 0}},
        BlendCase{"erase alpha only", F::Zero, F::OneMinusSrcAlpha, false, kAlphaOnly, {51, 102, 153, 0}},
        BlendCase{"erase alpha only, half", F::Zero, F::OneMinusSrcAlpha, true, kAlphaOnly, {51, 102, 153, 108}},
        BlendCase{"by destination alpha", F::DstAlpha, F::Zero, false, kAll, {82, 41, 204, 204}},
        BlendCase{"under", F::OneMinusDstAlpha, F::One, false, kAll, {71, 112, 204, 255}},
        BlendCase{"multiply", F::Zero, F::SrcColor, false, kAll, {20, 20, 153, 204}},
        BlendCase{"inverse multiply", F::Zero, F::OneMinusSrcColor, false, kAll, {31, 82, 0, 0}},
        BlendCase{"source by its colour", F::SrcColor, F::Zero, true, kAll, {14, 4, 0, 56}},
        BlendCase{"source by inverse colour", F::OneMinusSrcColor, F::Zero, false, kAll, {61, 41, 0, 0}},
        BlendCase{"by inverse destination alpha", F::OneMinusDstAlpha, F::Zero, false, kAll, {20, 10, 51, 51}},
        BlendCase{"add saturates", F::One, F::One, false, kAll, {153, 153, 255, 255}},
        BlendCase{"copy red and green only", F::One, F::Zero, false, kRedGreen, {102, 51, 153, 204}}),
    caseName<BlendCase>);

// A sprite opacity and the pixel expected when kOpaque is drawn over kDst with it.
struct OpacityCase {
    int opacity;
    RGBA want;
};

class Opacity : public RenderTextureTest, public ::testing::WithParamInterface<OpacityCase> {};

TEST_P(Opacity, ScalesThePremultipliedSource) {
    RenderTexture* dst = solid(8, 8, kDst);
    RenderTexture* src = solid(8, 8, kOpaque);
    src->getSprite()->setOpacity(GetParam().opacity);
    draw(dst, src);
    EXPECT_TRUE(near(at(dst, 4, 4), GetParam().want));
}

// Opacity 102 is 0.4, which scales colour and alpha of the source alike: red is 102 * 0.4 + 51 *
// 0.6 = 71.4 and alpha 255 * 0.4 + 204 * 0.6 = 224.4. If alpha were left at 255, the destination
// would vanish.
INSTANTIATE_TEST_SUITE_P(Levels, Opacity,
                         ::testing::Values(OpacityCase{255, kOpaque}, OpacityCase{0, kDst},
                                           OpacityCase{102, {71, 82, 194, 224}}));

TEST_F(RenderTextureTest, ColourTintMultipliesTheSource) {
    RenderTexture* dst = RenderTexture::create(8, 8);
    Sprite* s = box("rt_tint.png", 8, 8, Vec2());
    s->setColor(eng::Color3B{255, 0, 128});
    draw(dst, s);
    const RGBA p = placeholder("rt_tint.png");
    // Red is multiplied by 255 and stays, green by 0 and disappears, blue is scaled by 128 / 255;
    // the 127 rounds to nearest. Alpha is untouched by the tint.
    EXPECT_TRUE(near(at(dst, 4, 4), {p.r, 0, (p.b * 128 + 127) / 255, 255}));
}

// ---- the eraser --------------------------------------------------------

TEST_F(RenderTextureTest, AlphaOnlyEraseKeepsColourAndClearsAlphaUnderTheBrush) {
    RenderTexture* rt = RenderTexture::create(200, 200);
    Sprite* product = Sprite::create("rt_product.png");
    product->setContentSize(eng::Size(100, 100));
    product->setPosition(100, 100);  // 50..150
    rt->begin();
    rt->visit(product);
    rt->end();

    Sprite* brush = Sprite::create("rt_brush.png");
    brush->setContentSize(eng::Size(100, 100));
    brush->setScale(0.3f);          // 30 x 30
    brush->setPosition(100, 100);   // 85..115
    // The result is destination * (1 - brush alpha); the brush's own colour adds nothing. The
    // opaque placeholder therefore takes alpha to 0 wherever it touches.
    brush->setBlendFunc(BlendFunc{BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
    rt->begin();
    // Without the mask the same blend would wipe the colour as well, and the probes expect it to
    // survive.
    rt->setColorMask(ColorMask{false, false, false, true});
    rt->visit(brush);
    rt->setColorMask(ColorMask{});
    rt->end();

    const RGBA p = placeholder("rt_product.png");
    // Colour left with alpha 0 is no longer a proper premultiplied value; code that later draws
    // this texture has to cope with it, as the next test shows.
    const RGBA hole{p.r, p.g, p.b, 0};
    struct Probe {
        int x, y;
        RGBA want;
    };
    // 85 and 114 are the first and last pixels under the brush, 84 and 115 their neighbours
    // outside. The last two probes lie on the untouched product and on the never drawn background.
    for (const Probe& pr : {Probe{100, 100, hole}, Probe{85, 85, hole}, Probe{114, 114, hole},
                            Probe{84, 100, p}, Probe{115, 100, p}, Probe{100, 84, p}, Probe{60, 60, p},
                            Probe{10, 10, {}}})
        EXPECT_TRUE(near(at(rt, pr.x, pr.y), pr.want, 0)) << pr.x << "," << pr.y;
}

TEST_F(RenderTextureTest, ErasedHoleIsTransparentWhenTheTextureIsDrawn) {
    RenderTexture* canvas = solid(40, 40, {0, 0, 255, 255});
    Sprite* brush = box("rt_brush.png", 10, 10, Vec2(15, 15));
    brush->setBlendFunc(BlendFunc{BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
    draw(canvas, brush, kAlphaOnly);
    RenderTexture* screen = solid(40, 40, {255, 0, 0, 255});
    // The hole still stores (0, 0, 255, 0). Adding that colour unscaled would turn the red screen
    // into (255, 0, 255, 255), so a source pixel with alpha 0 has to leave the target as it is.
    draw(screen, canvas);
    EXPECT_TRUE(near(at(screen, 20, 20), {255, 0, 0, 255}, 0));  // the hole shows what is behind
    EXPECT_TRUE(near(at(screen, 5, 5), {0, 0, 255, 255}, 0));
}

// ---- real images ---------------------------------------------------------

TEST_F(RenderTextureTest, RealPngIsDrawnWithItsPixelsTopRowUp) {
    // 2 x 2: red, green / half blue, transparent white (top row first).
    ASSERT_TRUE(writePng(temp("quad.png"), 2, 2,
                         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 255, 255, 255, 0}));
    // The file has to be in place before the sprite asks for it by name. TearDown() restores the
    // directory.
    eng::assets::setAssetDirectory(tempDir_.string());
    Sprite* s = Sprite::create("quad.png");
    ASSERT_EQ(s->getContentSize(), eng::Size(2, 2));
    s->setAnchorPoint(Vec2(0, 0));
    // Each image pixel becomes a 10 x 10 block, and the probes at 5 and 15 hit the middle of the
    // blocks.
    s->setScale(10);
    RenderTexture* rt = RenderTexture::create(20, 20);
    draw(rt, s);
    EXPECT_TRUE(near(at(rt, 5, 15), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(near(at(rt, 15, 15), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(near(at(rt, 5, 5), {0, 0, 128, 128}));  // premultiplied
    // The white of the transparent pixel must not leak: multiplied by alpha 0 it becomes all
    // zeros.
    EXPECT_TRUE(near(at(rt, 15, 5), {0, 0, 0, 0}, 0));
}

TEST_F(RenderTextureTest, SavedPngHasStraightAlphaAndTheTopRowFirst) {
    RenderTexture* rt = RenderTexture::create(3, 2);
    draw(rt, box("rt_save.png", 1, 1, Vec2(0, 0)));          // bottom-left, opaque
    Sprite* half = box("rt_save_half.png", 1, 1, Vec2(2, 1));  // top-right, half transparent
    // The buffer then holds the colour multiplied by 128 / 255, and saving has to divide it out
    // again.
    half->setOpacity(128);
    draw(rt, half);
    ASSERT_TRUE(rt->saveToPNG(temp("saved.png")));
    const Png png = readPng(temp("saved.png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 3);
    EXPECT_EQ(png.height, 2);
    // The bottom left pixel lies in the last row of the file, so this fails if the rows are
    // written in the engine's order.
    EXPECT_TRUE(near(png.at(0, 0), placeholder("rt_save.png"), 0));
    const RGBA h = placeholder("rt_save_half.png");
    // At alpha 128 one stored step is worth 255 / 128, about two steps of the straight colour, so
    // the round trip is allowed an error of 2. For instance 201 is stored as 101 and comes back as
    // 101 * 255 / 128 = 201.2.
    EXPECT_TRUE(near(png.at(2, 1), {h.r, h.g, h.b, 128}, 2));
    EXPECT_TRUE(near(png.at(1, 0), {0, 0, 0, 0}, 0));
    // Saving does not create the directory; it reports failure.
    EXPECT_FALSE(rt->saveToPNG(temp("no_such_dir/saved.png")));
}

// Premultiplied "over" is exact: every pixel is s + round(d * (255 - sa) / 255)
// with the source premultiplied (and scaled by tint and opacity) as
// round(c * k / 255), whatever mix of transparent, opaque and partly covered
// pixels meets in one draw.
struct OverCase {
    const char* what;
    int opacity;
    eng::Color3B tint;
};

class ExactOver : public RenderTextureTest, public ::testing::WithParamInterface<OverCase> {};

TEST_P(ExactOver, EveryPixelMatchesTheRoundedFormula) {
    const OverCase& c = GetParam();
    constexpr int kSide = 48;
    // Integer division after adding 127 rounds to the nearest value, and ties cannot occur because
    // 255 is odd. 201 * 128 = 25728, plus 127 is 25855, divided by 255 gives 101 for an exact
    // 100.9.
    auto round255 = [](int x, int k) { return (x * k + 127) / 255; };
    // Straight-alpha images with every kind of pixel: transparent, opaque,
    // partly covered; the destination also has transparent black holes.
    std::vector<std::uint8_t> under(kSide * kSide * 4), over(kSide * kSide * 4);
    // A fixed start value gives the same images in every run, so a reported pixel can be
    // reproduced.
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of a generator modulo 2^32 repeat after short
        // periods. The unsigned multiplication above wraps by definition.
        return static_cast<int>((seed >> 16) & 0xff);
    };
    for (std::size_t i = 0; i < under.size(); i += 4) {
        for (int k = 0; k < 4; ++k) {
            under[i + k] = static_cast<std::uint8_t>(next());
            over[i + k] = static_cast<std::uint8_t>(next());
        }
        // Values 4 and 5 change nothing, so about a third of the pixels keep random alpha on both
        // sides. The kinds are mixed pixel by pixel, so one row switches between them often and no
        // long run of a single kind hides an error.
        const int pick = next() % 6;
        if (pick == 0) under[i + 3] = 0;
        if (pick == 1) over[i + 3] = 0;
        if (pick == 2) over[i + 3] = 255;
        if (pick == 3) under[i] = under[i + 1] = under[i + 2] = under[i + 3] = 0;
    }
    ASSERT_TRUE(writePng(temp("under.png"), kSide, kSide, under));
    ASSERT_TRUE(writePng(temp("over.png"), kSide, kSide, over));
    eng::assets::setAssetDirectory(tempDir_.string());

    RenderTexture* rt = RenderTexture::create(kSide, kSide);
    Sprite* base = Sprite::create("under.png");
    base->setAnchorPoint(Vec2(0, 0));
    base->setBlendFunc(BlendFunc{BlendFactor::One, BlendFactor::Zero});  // copies the premultiplied pixels
    draw(rt, base);
    // A copy, not a reference: the next draw overwrites the buffer, and the formula needs the
    // destination as it was before.
    const eng::PixelBuffer before = rt->pixels();

    Sprite* top = Sprite::create("over.png");
    top->setAnchorPoint(Vec2(0, 0));
    top->setOpacity(static_cast<std::uint8_t>(c.opacity));
    top->setColor(c.tint);
    draw(rt, top);

    // Tint and opacity are first merged into one rounded factor per colour channel, and only then
    // applied to the pixel. The order affects the rounding, so it is part of what is checked. Tint
    // 250 with opacity 77 gives 75. Alpha is scaled by opacity alone.
    const int mult[4] = {round255(c.tint.r, c.opacity), round255(c.tint.g, c.opacity), round255(c.tint.b, c.opacity),
                         c.opacity};
    int mismatches = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::uint8_t* t = &over[(static_cast<std::size_t>(kSide - 1 - y) * kSide + x) * 4];  // image rows top first
            // The engine's buffer starts with the bottom row, so y is used directly here, while
            // the image row above is flipped.
            const std::uint8_t* d = &before[(static_cast<std::size_t>(y) * kSide + x) * 4];
            // Premultiplies the image pixel first; the loop below then applies the factors, which
            // adds a second rounding step.
            int sp[4] = {round255(t[0], t[3]), round255(t[1], t[3]), round255(t[2], t[3]), t[3]};
            for (int k = 0; k < 4; ++k) sp[k] = round255(sp[k], mult[k]);
            // Uses the alpha after scaling by opacity. No cap is needed: a source colour never
            // exceeds its alpha, so the sum is at most sp + 255 - sp[3], which is no more than
            // 255.
            const RGBA want{sp[0] + round255(d[0], 255 - sp[3]), sp[1] + round255(d[1], 255 - sp[3]),
                            sp[2] + round255(d[2], 255 - sp[3]), sp[3] + round255(d[3], 255 - sp[3])};
            // The counter only moves for a pixel that differs. It keeps counting beyond the five
            // reported ones, so the final check shows the full number without flooding the log.
            if (!near(at(rt, x, y), want, 0) && ++mismatches <= 5)
                ADD_FAILURE() << c.what << " at (" << x << ", " << y << "): " << near(at(rt, x, y), want, 0).message();
        }
    EXPECT_EQ(mismatches, 0) << c.what;
}

// The rows cover no scaling, opacity alone, tint alone and both together.
INSTANTIATE_TEST_SUITE_P(Sources, ExactOver,
                         ::testing::Values(OverCase{"plain", 255, eng::Color3B{255, 255, 255}},
                                           OverCase{"faded", 128, eng::Color3B{255, 255, 255}},
                                           OverCase{"tinted", 255, eng::Color3B{200, 100, 50}},
                                           OverCase{"tinted and faded", 77, eng::Color3B{10, 250, 128}}),
                         caseName<OverCase>);

// A texture's buffer outlives it for the next texture of its size, which
// must still start transparent everywhere, whatever the old one held.
enum class Use { Drawn, DrawnTwice, ClearedToColour, ClearedRedOnly, DrawnThenErased };

// Leaves a texture in a given used state, destroys it, and checks the next one of the same size.
class BufferReuse : public RenderTextureTest, public ::testing::WithParamInterface<Use> {
protected:
    // The ways differ in how much of the buffer they touch: one area, two separate areas with one
    // of them rotated, every byte, a single channel, or pixels whose alpha is 0 again.
    void use(RenderTexture* rt, Use how) {
        switch (how) {
            case Use::Drawn: draw(rt, box("a.png", 12, 7, Vec2(3, 20))); break;
            case Use::DrawnTwice: {
                draw(rt, box("a.png", 5, 5, Vec2(0, 0)));
                Sprite* turned = box("b.png", 9, 9, Vec2(30, 10));
                turned->setRotation(30);
                draw(rt, turned);
                break;
            }
            case Use::ClearedToColour: rt->clear(0.2f, 0.4f, 0.6f, 0.8f); break;
            case Use::ClearedRedOnly:
                rt->setColorMask(ColorMask{true, false, false, false});
                rt->clear(1, 1, 1, 1);
                // Later calls on this texture would otherwise still write red only.
                rt->setColorMask(ColorMask{});
                break;
            case Use::DrawnThenErased: {
                draw(rt, box("a.png", 40, 30, Vec2(0, 0)));
                Sprite* brush = box("brush.png", 10, 10, Vec2(5, 5));
                brush->setBlendFunc(BlendFunc{BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
                // Leaves colour under alpha 0, which a reset that looks only at alpha would
                // overlook.
                draw(rt, brush, ColorMask{false, false, false, true});
                break;
            }
        }
    }
};

TEST_P(BufferReuse, NextTextureOfTheSameSizeStartsTransparent) {
    RenderTexture* old = RenderTexture::create(40, 30);
    old->retain();
    use(old, GetParam());
    old->release();
    // The pool may still hold its own reference from create(). Only after draining it is the
    // buffer free before the next create() asks for one of the same size.
    eng::AutoreleasePool::instance().drain();  // the old texture is gone
    RenderTexture* fresh = RenderTexture::create(40, 30);
    ASSERT_NE(fresh, nullptr);
    // Looks at all four channels of every pixel, since leftover colour may have no alpha.
    for (std::uint8_t v : fresh->pixels()) ASSERT_EQ(v, 0);
    // ... and draws as any new one does.
    draw(fresh, box("reuse.png", 10, 10, Vec2(35, 25)));
    EXPECT_TRUE(near(at(fresh, 39, 29), placeholder("reuse.png"), 0));
    EXPECT_TRUE(near(at(fresh, 34, 29), {0, 0, 0, 0}, 0));
}

INSTANTIATE_TEST_SUITE_P(Uses, BufferReuse,
                         ::testing::Values(Use::Drawn, Use::DrawnTwice, Use::ClearedToColour, Use::ClearedRedOnly,
                                           Use::DrawnThenErased));

TEST_F(RenderTextureTest, ScreenSizedTexturesStartTransparentWhetherFreshOrReused) {
    // More screen-sized textures at once than are kept for reuse: some of
    // the next ones get a used buffer, the others fresh memory.
    auto allZero = [](const RenderTexture* rt) {
        const eng::PixelBuffer& px = rt->pixels();
        // One result for the whole buffer of 3145728 bytes, where an assertion per byte would be
        // slow.
        return px.size() == 768u * 1024u * 4u && std::all_of(px.begin(), px.end(), [](std::uint8_t v) { return v == 0; });
    };
    // The first round leaves used buffers behind, the second may receive them.
    for (int round = 0; round < 2; ++round) {
        std::vector<RenderTexture*> live;
        for (int i = 0; i < 4; ++i) {
            RenderTexture* rt = RenderTexture::create(768, 1024);
            ASSERT_NE(rt, nullptr);
            EXPECT_TRUE(allZero(rt)) << "round " << round << ", texture " << i;
            // Keeps all four alive together, so that no buffer returns for reuse while the round
            // is still creating textures.
            rt->retain();
            draw(rt, box("screen.png", 300, 350, Vec2(100.0f * i, 300)));
            live.push_back(rt);
        }
        // The fourth box starts at x 300 and covers 300..600 by 300..650.
        EXPECT_TRUE(near(at(live[3], 450, 400), placeholder("screen.png"), 0));
        for (RenderTexture* rt : live) rt->release();
        eng::AutoreleasePool::instance().drain();
    }
}

TEST_F(RenderTextureTest, ClearingToTransparentAfterDrawingLeavesNothing) {
    RenderTexture* rt = RenderTexture::create(20, 20);
    draw(rt, box("a.png", 6, 6, Vec2(2, 2)));
    Sprite* turned = box("b.png", 6, 6, Vec2(12, 8));
    turned->setRotation(45);
    draw(rt, turned);
    // Only alpha cleared: the colour stays where it was drawn.
    rt->setColorMask(ColorMask{false, false, false, true});
    // Clearing one channel must not make the texture count as empty: the colour is still in the
    // buffer, and the full clear below has to remove it.
    rt->clear(0, 0, 0, 0);
    rt->setColorMask(ColorMask{});
    const RGBA a = placeholder("a.png");
    EXPECT_TRUE(near(at(rt, 4, 4), {a.r, a.g, a.b, 0}, 0));
    // Then everything, twice (the second finds nothing left to clear).
    for (int i = 0; i < 2; ++i) {
        rt->clear(0, 0, 0, 0);
        for (std::uint8_t v : rt->pixels()) ASSERT_EQ(v, 0);
    }
    // A pixel in a corner that neither earlier box touched, drawn after the clears to show that
    // the texture still accepts drawing.
    draw(rt, box("c.png", 1, 1, Vec2(19, 0)));
    EXPECT_TRUE(near(at(rt, 19, 0), placeholder("c.png"), 0));
}

// ---- snapshots -----------------------------------------------------------

TEST_F(RenderTextureTest, SnapshotDrawsTheSceneScaledToThePixelSize) {
    // The default visible size is 768 x 1024; the snapshot is half that.
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    // All design positions below assume this size. The snapshot is 384 x 512, so every design
    // coordinate is halved to find its pixel.
    ASSERT_EQ(visible, eng::Size(768, 1024));
    eng::Scene* scene = eng::Scene::create();
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);

    Sprite* a = Sprite::create("snap_a.png");
    a->setContentSize(eng::Size(100, 100));
    a->setPosition(100, 100);  // design 50..150 -> pixels 25..75
    layer->addChild(a);
    Sprite* hidden = Sprite::create("snap_hidden.png");
    hidden->setContentSize(eng::Size(100, 100));
    hidden->setPosition(300, 300);
    hidden->setVisible(false);
    layer->addChild(hidden);
    Sprite* over = Sprite::create("snap_over.png");
    over->setContentSize(eng::Size(20, 20));
    over->setPosition(140, 140);  // design 130..150 over `a`, drawn later
    // The z values 2 and -1 place this sprite above `a` and the next one below it, whatever the
    // order of adding.
    layer->addChild(over, 2);
    Sprite* under = Sprite::create("snap_under.png");
    under->setContentSize(eng::Size(20, 20));
    under->setPosition(60, 60);  // design 50..70 under `a`: hidden by it
    layer->addChild(under, -1);

    // A canvas with a hole: blue, the middle erased.
    RenderTexture* canvas = RenderTexture::create(100, 100);
    canvas->setPosition(600, 800);  // design 550..650 x 750..850
    canvas->clear(0, 0, 1, 1);
    // In design units the hole is 590..610 by 790..810, which is 295..305 by 395..405 in pixels,
    // around the probe (300, 400).
    Sprite* brush = box("snap_brush.png", 20, 20, Vec2(40, 40));  // canvas 40..60
    brush->setBlendFunc(BlendFunc{BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
    draw(canvas, brush, kAlphaOnly);
    layer->addChild(canvas);

    // A bar growing from the left, half full.
    Sprite* barImage = Sprite::create("snap_bar.png");
    barImage->setContentSize(eng::Size(100, 20));
    eng::ProgressTimer* bar = eng::ProgressTimer::create(barImage);
    bar->setType(eng::ProgressTimer::Type::BAR);
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    // In pixels the shown half is 175..200 and the empty half 200..225, both at y 245..255; the
    // probes at 180 and 210 take one of each.
    bar->setPosition(400, 500);  // design 350..450 x 490..510, shown 350..400
    layer->addChild(bar);

    eng::Label* label = eng::Label::createWithTTF("Hello", "font.ttf", 40);
    label->setTextColor(eng::Color4B{255, 255, 0, 255});
    // The centre falls on pixel (192, 100), where the probe expects the plain text colour without
    // any blending at an edge.
    label->setPosition(384, 200);
    layer->addChild(label);

    const std::string path = temp("snapshot.png");
    ASSERT_TRUE(eng::snapshotToPNG(scene, 384, 512, path));
    const Png png = readPng(path);
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, 384);
    ASSERT_EQ(png.height, 512);
    const RGBA black{0, 0, 0, 255};
    // A snapshot starts from opaque black, so every expected pixel has alpha 255, also where
    // nothing was drawn or a canvas has a hole.
    auto opaque = [](RGBA c) { return RGBA{c.r, c.g, c.b, 255}; };
    struct Probe {
        const char* what;
        int x, y;
        RGBA want;
    };
    // The pixel (25, 25) is the first one inside `a` and x 24 the last one outside. The probe at
    // (27, 27) lies within both `a` and the sprite below it, and has to show `a`.
    for (const Probe& p : {Probe{"sprite", 40, 40, opaque(placeholder("snap_a.png"))},
                           Probe{"sprite edge", 25, 25, opaque(placeholder("snap_a.png"))},
                           Probe{"background", 24, 50, black},
                           Probe{"background", 10, 10, black},
                           Probe{"hidden", 150, 150, black},
                           Probe{"drawn over", 70, 70, opaque(placeholder("snap_over.png"))},
                           Probe{"drawn under", 27, 27, opaque(placeholder("snap_a.png"))},
                           Probe{"canvas", 280, 380, {0, 0, 255, 255}},
                           Probe{"canvas hole", 300, 400, black},
                           Probe{"bar shown", 180, 250, opaque(placeholder("snap_bar.png"))},
                           Probe{"bar empty", 210, 250, black},
                           Probe{"label", 192, 100, {255, 255, 0, 255}}})
        EXPECT_TRUE(near(png.at(p.x, p.y), p.want, 0)) << p.what << " at " << p.x << "," << p.y;
}

TEST_F(RenderTextureTest, RadialProgressShowsTheSweptPart) {
    Sprite* image = Sprite::create("snap_radial.png");
    image->setContentSize(eng::Size(40, 40));
    eng::ProgressTimer* timer = eng::ProgressTimer::create(image);
    timer->setType(eng::ProgressTimer::Type::RADIAL);
    timer->setPercentage(25);  // the quarter from 12 to 3 o'clock
    timer->setPosition(20, 20);
    RenderTexture* rt = RenderTexture::create(40, 40);
    draw(rt, timer);
    // One probe per quadrant around the centre (20, 20). Only the upper right may show the image,
    // so a wrong start angle or direction lands in another quadrant and fails.
    const RGBA p = placeholder("snap_radial.png");
    EXPECT_TRUE(near(at(rt, 30, 30), p, 0));
    EXPECT_TRUE(near(at(rt, 10, 30), {}, 0));
    EXPECT_TRUE(near(at(rt, 30, 10), {}, 0));
    EXPECT_TRUE(near(at(rt, 10, 10), {}, 0));
}

TEST_F(RenderTextureTest, SnapshotRefusesWhatItCannotDraw) {
    eng::Scene* scene = eng::Scene::create();
    EXPECT_FALSE(eng::snapshotToPNG(nullptr, 10, 10, temp("a.png")));
    EXPECT_FALSE(eng::snapshotToPNG(scene, 0, 10, temp("a.png")));
    EXPECT_FALSE(eng::snapshotToPNG(scene, 10, -1, temp("a.png")));
    EXPECT_FALSE(eng::snapshotToPNG(scene, 10, 10, temp("missing_dir/a.png")));
    // The same empty scene with valid arguments succeeds, which shows that the refusals above came
    // from the null scene, the size or the path. The result is plain opaque black.
    EXPECT_TRUE(eng::snapshotToPNG(scene, 10, 10, temp("a.png")));
    const Png png = readPng(temp("a.png"));
    ASSERT_TRUE(png.ok);
    EXPECT_TRUE(near(png.at(5, 5), {0, 0, 0, 255}, 0));
}

}  // namespace
