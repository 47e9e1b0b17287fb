#pragma once
// Shared set-up of the finale's play tests (mode choice, eating, serving,
// finish, Good-Job popup, recipe card): the finale fixture with an asset
// directory of the test's own. It holds everything of the project's assets
// plus a round eraser brush (a real PNG, so a bite leaves a hole of the
// brush's shape) and the sizes of the images whose layout matters to a
// player's taps (the Good-Job popup and the recipe board), so that every
// button a test taps lies on the screen.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/Assets.h"
#include "engine/Events.h"
#include "engine/RenderTexture.h"
#include "tests/finale/FinaleTestSupport.h"

namespace finaletest {

// Timed events are checked to within two frames.
inline constexpr double kTol = 2 * kDt + 1e-6;

// A node stands at point `p` of its parent's space.
#define EXPECT_NODE_AT(node, p)                            \
    do {                                                   \
        EXPECT_NEAR((node)->getPositionX(), (p).x, 0.01f); \
        EXPECT_NEAR((node)->getPositionY(), (p).y, 0.01f); \
    } while (0)

// The brush: a disc of this radius in a square of twice its size, opaque
// white inside, transparent outside.
inline constexpr int kBrushRadius = 50;

// Sizes (design units) given to the images a player's taps depend on.
inline constexpr const char* kPlaySizes =
    "GoodJobPop.png 520 420\n"
    "GoodJobPop_1.png 520 420\n"
    "com_board.png 560 820\n"
    "CamClose.png 60 60\n"
    "com_name.png 300 90\n";

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};
inline Rgba split(std::uint32_t v) {
    return Rgba{static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                static_cast<int>(v & 0xff)};
}

inline bool writeRoundBrush(const std::string& path) {
    const int side = 2 * kBrushRadius;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4), 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = x + 0.5 - kBrushRadius, dy = y + 0.5 - kBrushRadius;
            if (dx * dx + dy * dy > kBrushRadius * kBrushRadius) continue;
            std::uint8_t* p = &rgba[static_cast<std::size_t>((y * side + x) * 4)];
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(side);
    img.height = static_cast<png_uint_32>(side);
    img.format = PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_file(&img, path.c_str(), 0, rgba.data(), side * 4, nullptr);
    png_image_free(&img);
    return ok != 0;
}

class FinalePlayTest : public FinaleTest {
protected:
    void SetUp() override {
        FinaleTest::SetUp();
        savedAssets_ = eng::assets::assetDirectory();
        assets_ = std::filesystem::temp_directory_path() / gametest::perTestName("finale-assets");
        std::error_code ec;
        std::filesystem::remove_all(assets_, ec);
        std::filesystem::create_directories(assets_);
        std::filesystem::copy(savedAssets_, assets_, std::filesystem::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        {
            std::ofstream table(assets_ / "image-sizes.txt", std::ios::app);
            table << "\n" << kPlaySizes;
        }
        ASSERT_TRUE(writeRoundBrush((assets_ / "Main_Brush_1.png").string()));
        prepareAssets();
        eng::assets::setAssetDirectory(assets_.string());
    }
    void TearDown() override {
        FinaleTest::TearDown();
        eng::assets::setAssetDirectory(savedAssets_);
        std::error_code ec;
        std::filesystem::remove_all(assets_, ec);
    }
    // A test's own changes to its asset directory, made before it is used.
    virtual void prepareAssets() {}
    void writeAsset(const std::string& file, const std::string& text) const {
        std::ofstream out(assets_ / file, std::ios::trunc);
        out << text;
    }

    // ---- time
    // Ticks until the clock has reached `t` (every tick stamped before t has
    // run).
    void until(double t) {
        while (driver.time() < t - 1e-9) driver.tick();
    }
    double now() const { return driver.time(); }

    // ---- places
    // A point of the layer's space in world (touch) coordinates.
    eng::Vec2 world(eng::Vec2 layerPoint) const { return view()->convertToWorldSpace(layerPoint); }
    eng::Vec2 world(float x, float y) const { return world(eng::Vec2(x, y)); }
    static eng::Vec2 centreOf(eng::Node* n) { return info(n).worldCenter; }
    bool inputOn() const { return eng::EventDispatcher::instance().isEnabled(); }

    // ---- the mode choice, as a player makes it once the buttons are in
    double tapEat() {
        until(t0 + 1.6);
        const double at = now();
        driver.tap(centreOf(view()->eatButton()));
        return at;
    }
    double tapServe() {
        until(t0 + 1.6);
        const double at = now();
        driver.tap(centreOf(view()->serveButton()));
        return at;
    }
    // Opens the finale of `level`, eats and waits until input is back.
    double startEating(int level) {
        LEVEL = level;
        openFinale();
        const double at = tapEat();
        until(at + 1.25);
        return at;
    }
    // Opens the finale of `level`, serves and waits for the hint (the
    // fixture skeleton's "Idle_EB" is 1.5 s long).
    double startServing(int level) {
        LEVEL = level;
        openFinale();
        const double at = tapServe();
        until(at + 5.1 + 1.5 + 0.05);
        return at;
    }

    // Bites across the middle part until ten bites have counted; returns
    // the time of the finishing bite (or -1 when the eating never ended).
    double eatToFinish() {
        Eat_View* v = view();
        const eng::Rect box = v->middlePart()->getBoundingBox();
        for (float y = box.getMinY() + 2; y < box.getMaxY() - 1; y += 8)
            for (float x = box.getMinX() + 2; x < box.getMaxX() - 1; x += 8) {
                const double at = now();
                driver.tap(world(x, y));
                if (v->finished()) return at;
            }
        return -1;
    }
    // Serves: drags the product from its place to the character, then lets
    // the walk-off run to its end; returns the time of the hand-over move.
    double serveToFinish() {
        Eat_View* v = view();
        driver.down(world(v->backPart()->getPosition()));
        driver.tick();
        const double at = now();
        driver.move(world(Eat_View::kHandOverPoint));
        driver.up(world(Eat_View::kHandOverPoint));
        until(at + 0.5 + 5.0 + 0.05);
        return at;
    }

    // The canvas pixel at a point of the layer.
    Rgba canvasAt(eng::Vec2 p) const {
        return split(view()->canvas()->pixelAt(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))));
    }
    static Rgba placeholder(const std::string& file) { return split(eng::placeholderColor(file)); }

    std::size_t played(const std::string& file) const { return driver.recorder().soundsPlayed(file).size(); }
    std::vector<std::string> sceneChanges() const {
        std::vector<std::string> out;
        for (const Event& e : driver.recorder().events())
            if (e.kind == EventKind::SceneReplace || e.kind == EventKind::ScenePush || e.kind == EventKind::ScenePop)
                out.push_back(e.name);
        return out;
    }

    std::string savedAssets_;
    std::filesystem::path assets_;
};

}  // namespace finaletest
