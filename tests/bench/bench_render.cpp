// Cost of the software rasteriser on the eating canvas: baking a product
// into a 768 x 1024 render texture and punching one bite into it.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Director.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace {

// Writes a straight-alpha PNG whose alpha falls off towards the edges, so
// that the real-pixel path (sampling, premultiplying) is what is measured.
void writeSoftPng(const std::string& path, int w, int h) {
    // Four bytes per pixel, row after row, so pixel (x, y) starts at (y * w + x) * 4.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Maps pixel centres to the range -1 to 1 on both axes; at w = 300, x = 0 gives about
            // -0.997 and x = 299 about 0.997.
            const double dx = (x + 0.5) / w * 2 - 1, dy = (y + 0.5) / h * 2 - 1;
            const double r = std::sqrt(dx * dx + dy * dy);
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            p[2] = 180;
            // Alpha is 255 at the centre, about 191 at r = 0.5, and 0 from r = 1 outwards, which
            // leaves the corners fully transparent. The test on r also keeps negative values out
            // of the cast.
            p[3] = static_cast<std::uint8_t>(r >= 1 ? 0 : std::lround(255 * (1 - r * r)));
        }
    // libpng's simplified API needs the struct zeroed and its version set before any other use.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&img, path.c_str(), 0, px.data(), w * 4, nullptr);
    png_image_free(&img);
}

// The eating canvas of the finale: a product sprite of 300 x 350 with two
// decorations, a 60 x 60 eraser brush, a 768 x 1024 texture.
struct Canvas {
    // The process id in the name keeps benchmark processes running side by side out of each
    // other's files.
    std::filesystem::path dir;
    // The asset directory is a process-wide setting, so the old one is kept here for the
    // destructor to put back.
    std::string savedDir;
    // This texture and the two sprites below are each retained once and released in the
    // destructor; without that, draining the autorelease pool could free them in the middle of a
    // benchmark.
    eng::RenderTexture* rt = nullptr;
    eng::Sprite* product = nullptr;
    eng::Sprite* brush = nullptr;

    explicit Canvas(bool realImages) {
        eng::Director::getInstance()->reset();
        savedDir = eng::assets::assetDirectory();
        dir = std::filesystem::temp_directory_path() / ("bench_render_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        if (realImages) {
            writeSoftPng((dir / "product.png").string(), 300, 350);
            writeSoftPng((dir / "topping.png").string(), 80, 80);
            writeSoftPng((dir / "brush.png").string(), 60, 60);
            eng::assets::setAssetDirectory(dir.string());
        }
        // Must come before the sprites are made, or pictures cached under the same names by an
        // earlier Canvas could be used again.
        eng::assets::clearCache();
        rt = eng::RenderTexture::create(768, 1024);
        rt->retain();
        product = sprite("product.png", 300, 350);
        product->setPosition(384, 420);
        eng::Sprite* t1 = sprite("topping.png", 80, 80);
        t1->setPosition(100, 250);
        product->addChild(t1);
        eng::Sprite* t2 = sprite("topping.png", 80, 80);
        t2->setPosition(200, 300);
        t2->setRotation(30);
        product->addChild(t2);
        brush = sprite("brush.png", 60, 60);
        // The brush adds nothing of its own and scales what is there by 1 - alpha: where the brush
        // is 75% opaque, a canvas alpha of 200 drops to 50.
        brush->setBlendFunc(eng::BlendFunc{eng::BlendFactor::Zero, eng::BlendFactor::OneMinusSrcAlpha});
    }
    ~Canvas() {
        brush->release();
        product->release();
        rt->release();
        eng::Director::getInstance()->reset();
        // The directory is restored before the cache is cleared, so whatever loads next comes from
        // the old place.
        eng::assets::setAssetDirectory(savedDir);
        eng::assets::clearCache();
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::filesystem::remove_all(dir, ec);
    }
    static eng::Sprite* sprite(const std::string& file, float w, float h) {
        eng::Sprite* s = eng::Sprite::create(file);
        s->setContentSize(eng::Size(w, h));  // placeholders get the size of the real image
        s->retain();
        return s;
    }
    void bake() {
        rt->begin();
        rt->visit(product);
        rt->end();
    }
    void bite(eng::Vec2 at) {
        brush->setPosition(at);
        rt->begin();
        // Only alpha may change while the brush is drawn; the mask goes back to its default
        // afterwards, so that a later bake is not limited to alpha.
        rt->setColorMask(eng::ColorMask{false, false, false, true});
        rt->visit(brush);
        rt->setColorMask(eng::ColorMask{});
        rt->end();
    }
};

void BM_BakeProduct(benchmark::State& state) {
    Canvas c(state.range(0) != 0);
    for (auto _ : state) {
        c.bake();
        benchmark::DoNotOptimize(c.rt->pixels().data());
    }
    state.SetLabel(state.range(0) ? "png pixels" : "placeholders");
}
BENCHMARK(BM_BakeProduct)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_NewCanvasAndBake(benchmark::State& state) {
    Canvas c(true);
    for (auto _ : state) {
        eng::RenderTexture* rt = eng::RenderTexture::create(768, 1024);
        rt->begin();
        rt->visit(c.product);
        rt->end();
        benchmark::DoNotOptimize(rt->pixels().data());
        // The new texture is not retained, so this drain frees it and its release is part of the
        // measured time. The product survives through Canvas's own retain.
        eng::AutoreleasePool::instance().drain();
    }
}
BENCHMARK(BM_NewCanvasAndBake)->Unit(benchmark::kMicrosecond);

void BM_EraseBite(benchmark::State& state) {
    Canvas c(state.range(0) != 0);
    // Baked once, outside the timing, so that the loop measures the erasing alone.
    c.bake();
    int i = 0;
    for (auto _ : state) {
        // x runs from 300 to 450 and y from 350 to 470. As 7 and 5 share no factor, 35 different
        // points come up before the first repeats, and the 60 x 60 brush stays within the
        // product's 300 x 350 area around (384, 420).
        c.bite(eng::Vec2(300.0f + static_cast<float>(i % 7) * 25, 350.0f + static_cast<float>(i % 5) * 30));
        ++i;
        benchmark::DoNotOptimize(c.rt->pixels().data());
    }
    state.SetLabel(state.range(0) ? "png pixels" : "placeholders");
}
BENCHMARK(BM_EraseBite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SnapshotScene(benchmark::State& state) {
    Canvas c(true);
    c.bake();
    eng::Scene* scene = eng::Scene::create();
    scene->retain();
    // Canvas writes no file of this name, so the sprite is given its full-screen size by hand.
    eng::Sprite* backdrop = eng::Sprite::create("backdrop.png");
    backdrop->setContentSize(eng::Size(768, 1024));
    backdrop->setPosition(384, 512);
    scene->addChild(backdrop);
    c.rt->setPosition(384, 512);
    scene->addChild(c.rt);
    // Kept in the Canvas directory so that its destructor deletes the file; each iteration
    // overwrites it.
    const std::string path = (c.dir / "snapshot.png").string();
    for (auto _ : state) benchmark::DoNotOptimize(eng::snapshotToPNG(scene, 768, 1024, path));
    // Detaches the canvas texture from the scene while Canvas still holds its own reference, which
    // the destructor then releases.
    scene->removeAllChildren();
    scene->release();
}
BENCHMARK(BM_SnapshotScene)->Unit(benchmark::kMillisecond);

}  // namespace
