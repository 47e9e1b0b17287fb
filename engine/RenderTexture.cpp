// The software rasteriser behind render textures and frame snapshots.
//
// Pixels are RGBA8 with colour premultiplied by alpha, rows from the bottom
// up. Each drawable node is a textured quad over its content rectangle; the
// rasteriser walks the destination pixels of the quad's bounding box, maps
// each pixel centre back into content space through the inverse transform
// and samples the image there (nearest neighbour), then blends with the
// node's blend function under the colour write mask.
#include "engine/RenderTexture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/Assets.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"

namespace eng {

namespace {

constexpr int kMaxSide = 16384;  // larger textures and snapshots are refused

struct Canvas {
    std::uint8_t* px = nullptr;  // bottom row first
    int width = 0, height = 0;
    ColorMask mask;
    PixelBox* dirty = nullptr;  // grown by every draw that may leave a pixel non-zero
};

// Sets the bytes of the channels `mask` lets through to `value` in the box
// (clipped to the buffer).
void fillBox(std::uint8_t* px, int width, int height, PixelBox b, const std::uint8_t* value, const bool* mask) {
    b.x0 = std::max(b.x0, 0); b.y0 = std::max(b.y0, 0);
    b.x1 = std::min(b.x1, width); b.y1 = std::min(b.y1, height);
    if (b.empty()) return;
    const bool all = mask[0] && mask[1] && mask[2] && mask[3];
    const bool zero = value[0] == 0 && value[1] == 0 && value[2] == 0 && value[3] == 0;
    const std::size_t rowBytes = static_cast<std::size_t>(b.x1 - b.x0) * 4;
    for (int y = b.y0; y < b.y1; ++y) {
        std::uint8_t* row = px + (static_cast<std::size_t>(y) * width + b.x0) * 4;
        if (all && zero) {
            std::memset(row, 0, rowBytes);
            continue;
        }
        for (std::size_t i = 0; i < rowBytes; i += 4)
            for (int k = 0; k < 4; ++k)
                if (mask[k]) row[i + k] = value[k];
    }
}

// Buffers of textures that have gone, kept for the next texture of their
// size, each with the box outside which it is all zero. A finale makes a
// screen-sized canvas every time; reusing the last one saves allocating
// and clearing megabytes in the frame that makes it.
struct SpareBuffer {
    int width = 0, height = 0;
    PixelBuffer pixels;
    PixelBox dirty;
};
constexpr std::size_t kSpareBuffers = 2;
std::vector<SpareBuffer>& spareBuffers() {
    static auto* spares = new std::vector<SpareBuffer>();  // never destroyed, like the engine's singletons
    return *spares;
}

// Where the colours of a quad come from.
struct Source {
    const std::uint8_t* rgba = nullptr;  // null: the solid colour below
    int pixelWidth = 0, pixelHeight = 0;
    bool topDown = true;        // rows top to bottom (images) or bottom up (textures)
    bool premultiplied = false; // render texture buffers already are
    std::uint8_t solid[4] = {0, 0, 0, 0};  // straight alpha
};

// The part of the content rectangle that is drawn, in content coordinates
// normalised to 0..1 (y up).
struct Clip {
    enum class Kind { None, Rect, Radial } kind = Kind::None;
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;  // Rect
    Vec2 centre;                           // Radial: the midpoint ...
    float fraction = 1;                    // ... and the share of the turn shown, clockwise from 12 o'clock
};

struct Quad {
    AffineTransform toCanvas;  // content space -> canvas pixels
    Size content;
    Source source;
    int opacity = 255;
    Color3B color;
    BlendFunc blend;
    bool flipX = false, flipY = false;
    Clip clip;
};

// a * b / 255 rounded to nearest, for a, b in 0..255 (exact).
inline int mul255(int a, int b) {
    const unsigned t = static_cast<unsigned>(a * b) + 128u;
    return static_cast<int>((t + (t >> 8)) >> 8);
}

// Blend factor for channel `c` (0..2 colour, 3 alpha), 0..255.
inline int factor(BlendFactor f, const int* s, const int* d, int c) {
    switch (f) {
        case BlendFactor::Zero: return 0;
        case BlendFactor::One: return 255;
        case BlendFactor::SrcAlpha: return s[3];
        case BlendFactor::OneMinusSrcAlpha: return 255 - s[3];
        case BlendFactor::DstAlpha: return d[3];
        case BlendFactor::OneMinusDstAlpha: return 255 - d[3];
        case BlendFactor::SrcColor: return s[c];
        case BlendFactor::OneMinusSrcColor: return 255 - s[c];
    }
    return 0;
}

bool finite(const AffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

bool clipAccepts(const Clip& clip, float nx, float ny, const Size& content) {
    switch (clip.kind) {
        case Clip::Kind::None: return true;
        case Clip::Kind::Rect: return nx >= clip.x0 && nx < clip.x1 && ny >= clip.y0 && ny < clip.y1;
        case Clip::Kind::Radial: {
            if (clip.fraction >= 1) return true;
            if (clip.fraction <= 0) return false;
            const double dx = (nx - clip.centre.x) * content.width;
            const double dy = (ny - clip.centre.y) * content.height;
            double angle = std::atan2(dx, dy);  // clockwise from straight up
            if (angle < 0) angle += 2 * std::numbers::pi;
            return angle < clip.fraction * 2 * std::numbers::pi;
        }
    }
    return true;
}

// The pixels [first, last) of a row whose centres give 0 <= f < limit, for
// f(x) = f0 + k * (x - x0); a pixel or so of slack either way, the caller
// tests each pixel exactly.
void spanOf(double f0, double k, double limit, int x0, int* first, int* last) {
    if (k == 0) {
        if (!(f0 >= 0 && f0 < limit)) *last = *first;
        return;
    }
    double a = -f0 / k, b = (limit - f0) / k;  // offsets from x0 where f hits 0 and limit
    if (a > b) std::swap(a, b);
    const double lo = std::floor(a) - 1 + x0, hi = std::ceil(b) + 1 + x0;
    if (lo > *first) *first = lo >= *last ? *last : static_cast<int>(lo);
    if (hi < *last) *last = hi <= *first ? *first : static_cast<int>(hi);
}

// Blending modes with a loop of their own: the default premultiplied "over"
// with every channel written, the alpha-only eraser, and everything else.
enum class Mode { Over, EraseAlpha, Generic };

struct Prepared {
    int x0, x1, y0, y1;  // destination box
    AffineTransform inv;
    double cw, ch, rcw, rch;  // content size and its reciprocals
    double su, sv;            // texels per content unit
    int opacity, mr, mg, mb;  // source multipliers
    bool plain;               // multipliers all 255: nothing to scale
    int solid[4];             // final premultiplied colour of a solid source
    std::uint32_t solidWord;  // the same, packed
    bool wm[4];
};

// Pixels packed in a word, red in the low byte, whatever the machine's byte
// order.
inline std::uint32_t load(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
inline void store(std::uint8_t* p, std::uint32_t w) {
    p[0] = static_cast<std::uint8_t>(w);
    p[1] = static_cast<std::uint8_t>(w >> 8);
    p[2] = static_cast<std::uint8_t>(w >> 16);
    p[3] = static_cast<std::uint8_t>(w >> 24);
}
inline std::uint32_t pack(const int* c) {
    return static_cast<std::uint32_t>(c[0]) | static_cast<std::uint32_t>(c[1]) << 8 |
           static_cast<std::uint32_t>(c[2]) << 16 | static_cast<std::uint32_t>(c[3]) << 24;
}

// mul255 of the bytes 0 and 2 of `w` by k (0..255), two channels at once in
// 16-bit lanes (a lane's product plus rounding stays below 65536): the
// result has them in bytes 0 and 2, exactly as mul255 gives them.
inline std::uint32_t mulLanes(std::uint32_t w, std::uint32_t k) {
    std::uint32_t t = (w & 0x00ff00ffu) * k + 0x00800080u;
    return ((t + ((t >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// Every byte of `w` scaled by k/255 (rounded as mul255).
inline std::uint32_t mulWord(std::uint32_t w, std::uint32_t k) {
    return mulLanes(w, k) | mulLanes(w >> 8, k) << 8;
}

// Premultiplied "over": d = s + d * (1 - sa), each channel as mul255 rounds
// it. A premultiplied source has no channel above its alpha, so no sum can
// pass 255. An opaque source replaces the pixel, a transparent one (colour 0
// too) leaves it, a transparent pixel takes the source.
inline void overPixel(std::uint8_t* dp, std::uint32_t s) {
    const std::uint32_t sa = s >> 24;
    if (sa == 0) return;
    if (sa == 255) {
        store(dp, s);
        return;
    }
    const std::uint32_t d = load(dp);
    store(dp, d == 0 ? s : s + mulWord(d, 255 - sa));
}

#if defined(__GNUC__)
#define RT_INLINE inline __attribute__((always_inline))  // the per-pixel step of every fill loop
#else
#define RT_INLINE inline
#endif

// Blends one source texel `t` (ignored for a solid source) into the
// destination pixel `dp`.
template <bool kSolid, Mode kMode>
RT_INLINE void shade(std::uint8_t* dp, const std::uint8_t* t, const Source& src, const Prepared& p, const BlendFunc& blend) {
    if constexpr (kMode == Mode::Over) {
        (void)blend;
        if constexpr (kSolid) {
            (void)t;
            (void)src;
            overPixel(dp, p.solidWord);
        } else {
            std::uint32_t w = load(t);
            const std::uint32_t a = w >> 24;
            if (!src.premultiplied) {
                if (a == 0) return;
                if (a != 255) w = (mulWord(w, a) & 0x00ffffffu) | a << 24;
            } else {
                // An alpha-only erase leaves colour above its alpha; such a
                // pixel is drawn as the brightest valid one (an erased hole
                // is transparent).
                int c[4] = {std::min<int>(t[0], t[3]), std::min<int>(t[1], t[3]), std::min<int>(t[2], t[3]), t[3]};
                w = pack(c);
            }
            if (!p.plain) {
                int c[4] = {mul255(static_cast<int>(w & 0xff), p.mr), mul255(static_cast<int>(w >> 8 & 0xff), p.mg),
                            mul255(static_cast<int>(w >> 16 & 0xff), p.mb), mul255(static_cast<int>(w >> 24), p.opacity)};
                w = pack(c);
            }
            overPixel(dp, w);
        }
        return;
    }
    int s[4];
    if constexpr (kSolid) {
        (void)t;
        s[0] = p.solid[0]; s[1] = p.solid[1]; s[2] = p.solid[2]; s[3] = p.solid[3];
    } else {
        s[3] = t[3];
        if constexpr (kMode == Mode::EraseAlpha) {
            if (!p.plain) s[3] = mul255(s[3], p.opacity);
        } else {
            if (!src.premultiplied) {
                s[0] = mul255(t[0], s[3]); s[1] = mul255(t[1], s[3]); s[2] = mul255(t[2], s[3]);
            } else {
                s[0] = std::min<int>(t[0], s[3]); s[1] = std::min<int>(t[1], s[3]); s[2] = std::min<int>(t[2], s[3]);
            }
            if (!p.plain) {
                s[0] = mul255(s[0], p.mr); s[1] = mul255(s[1], p.mg); s[2] = mul255(s[2], p.mb);
                s[3] = mul255(s[3], p.opacity);
            }
        }
    }
    if constexpr (kMode == Mode::EraseAlpha) {
        dp[3] = static_cast<std::uint8_t>(mul255(dp[3], 255 - s[3]));
    } else {
        const int d[4] = {dp[0], dp[1], dp[2], dp[3]};
        for (int c = 0; c < 4; ++c) {
            if (!p.wm[c]) continue;
            const int v = (s[c] * factor(blend.src, s, d, c) + d[c] * factor(blend.dst, s, d, c) + 127) / 255;
            dp[c] = static_cast<std::uint8_t>(std::min(v, 255));
        }
    }
}

template <bool kSolid, Mode kMode>
void fill(Canvas& canvas, const Quad& q, const Prepared& p) {
    const Source& src = q.source;
    const bool clipped = q.clip.kind != Clip::Kind::None;
    const int pw = src.pixelWidth, ph = src.pixelHeight;
    auto texelColumn = [&](double ux) {
        int tx = std::min(static_cast<int>(ux * p.su), pw - 1);
        return q.flipX ? pw - 1 - tx : tx;
    };
    auto texelRow = [&](double uy) {  // index of the row in memory
        int ty = std::min(static_cast<int>(uy * p.sv), ph - 1);
        if (q.flipY) ty = ph - 1 - ty;
        return src.topDown ? ph - 1 - ty : ty;
    };
    auto texel = [&](int tx, int ty) {
        return kSolid ? nullptr
                      : src.rgba + (static_cast<std::size_t>(ty) * static_cast<std::size_t>(pw) + static_cast<std::size_t>(tx)) * 4;
    };

    if (!clipped && p.inv.b == 0 && p.inv.c == 0) {
        // Axis-aligned: the texel column depends on x only, the row on y
        // only; work both out once.
        std::vector<int> columns(static_cast<std::size_t>(p.x1 - p.x0), -1);
        for (int x = p.x0; x < p.x1; ++x) {
            const double ux = p.inv.a * (x + 0.5) + p.inv.tx;
            if (ux >= 0 && ux < p.cw) columns[static_cast<std::size_t>(x - p.x0)] = kSolid ? 0 : texelColumn(ux);
        }
        int xa = p.x0, xb = p.x1;
        while (xa < xb && columns[static_cast<std::size_t>(xa - p.x0)] < 0) ++xa;
        while (xb > xa && columns[static_cast<std::size_t>(xb - 1 - p.x0)] < 0) --xb;
        if constexpr (kSolid && kMode == Mode::Over) {
            // An opaque colour over whole rows: the pixels between the
            // first and last covered columns are all covered (the mapping is
            // monotonic), and each simply takes the colour.
            if (p.solid[3] == 255) {
                std::vector<std::uint8_t> row(static_cast<std::size_t>(xb - xa) * 4);
                for (std::size_t i = 0; i < row.size(); i += 4) store(&row[i], p.solidWord);
                for (int y = p.y0; y < p.y1 && !row.empty(); ++y) {
                    const double uy = p.inv.d * (y + 0.5) + p.inv.ty;
                    if (!(uy >= 0 && uy < p.ch)) continue;
                    std::memcpy(canvas.px + (static_cast<std::size_t>(y) * canvas.width + xa) * 4, row.data(), row.size());
                }
                return;
            }
        }
        for (int y = p.y0; y < p.y1; ++y) {
            const double uy = p.inv.d * (y + 0.5) + p.inv.ty;
            if (!(uy >= 0 && uy < p.ch)) continue;
            const int ty = kSolid ? 0 : texelRow(uy);
            std::uint8_t* dp = canvas.px + (static_cast<std::size_t>(y) * canvas.width + xa) * 4;
            for (int x = xa; x < xb; ++x, dp += 4) {
                const int tx = columns[static_cast<std::size_t>(x - p.x0)];
                if (tx < 0) continue;
                shade<kSolid, kMode>(dp, texel(tx, ty), src, p, q.blend);
            }
        }
        return;
    }

    for (int y = p.y0; y < p.y1; ++y) {
        // Content-space point of the first pixel centre of the row, then a
        // constant step per pixel.
        const double ux0 = p.inv.a * (p.x0 + 0.5) + p.inv.c * (y + 0.5) + p.inv.tx;
        const double uy0 = p.inv.b * (p.x0 + 0.5) + p.inv.d * (y + 0.5) + p.inv.ty;
        int xa = p.x0, xb = p.x1;
        spanOf(ux0, p.inv.a, p.cw, p.x0, &xa, &xb);
        spanOf(uy0, p.inv.b, p.ch, p.x0, &xa, &xb);
        std::uint8_t* dp = canvas.px + (static_cast<std::size_t>(y) * canvas.width + xa) * 4;
        for (int x = xa; x < xb; ++x, dp += 4) {
            const double ux = ux0 + p.inv.a * (x - p.x0), uy = uy0 + p.inv.b * (x - p.x0);
            if (ux < 0 || ux >= p.cw || uy < 0 || uy >= p.ch) continue;
            if (clipped && !clipAccepts(q.clip, static_cast<float>(ux * p.rcw), static_cast<float>(uy * p.rch), q.content))
                continue;
            if constexpr (kSolid) {
                shade<kSolid, kMode>(dp, nullptr, src, p, q.blend);
            } else {
                shade<kSolid, kMode>(dp, texel(texelColumn(ux), texelRow(uy)), src, p, q.blend);
            }
        }
    }
}

void drawQuad(Canvas& canvas, const Quad& q) {
    const float cw = q.content.width, ch = q.content.height;
    if (!(cw > 0) || !(ch > 0) || !std::isfinite(cw) || !std::isfinite(ch)) return;
    if (!canvas.px || canvas.width <= 0 || canvas.height <= 0) return;
    if (!finite(q.toCanvas) || !q.toCanvas.isInvertible()) return;
    const Source& src = q.source;
    if (src.rgba && (src.pixelWidth <= 0 || src.pixelHeight <= 0)) return;

    const Rect box = q.toCanvas.applyRect(Rect(0, 0, cw, ch));
    const double bx0 = std::max(0.0, std::floor(static_cast<double>(box.getMinX())));
    const double by0 = std::max(0.0, std::floor(static_cast<double>(box.getMinY())));
    const double bx1 = std::min(static_cast<double>(canvas.width), std::ceil(static_cast<double>(box.getMaxX())));
    const double by1 = std::min(static_cast<double>(canvas.height), std::ceil(static_cast<double>(box.getMaxY())));
    if (!(bx0 < bx1) || !(by0 < by1)) return;

    Prepared p{};
    p.x0 = static_cast<int>(bx0);
    p.x1 = static_cast<int>(bx1);
    p.y0 = static_cast<int>(by0);
    p.y1 = static_cast<int>(by1);
    p.inv = q.toCanvas.inverse();
    if (!finite(p.inv)) return;
    p.cw = cw;
    p.ch = ch;
    p.rcw = 1.0 / cw;
    p.rch = 1.0 / ch;
    p.su = src.rgba ? src.pixelWidth / p.cw : 0;
    p.sv = src.rgba ? src.pixelHeight / p.ch : 0;
    p.opacity = std::clamp(q.opacity, 0, 255);
    // Source multipliers: tint colour and opacity (premultiplied, so the
    // opacity scales the colour too).
    p.mr = mul255(q.color.r, p.opacity);
    p.mg = mul255(q.color.g, p.opacity);
    p.mb = mul255(q.color.b, p.opacity);
    p.plain = p.opacity == 255 && p.mr == 255 && p.mg == 255 && p.mb == 255;
    const ColorMask& m = canvas.mask;
    p.wm[0] = m.r; p.wm[1] = m.g; p.wm[2] = m.b; p.wm[3] = m.a;
    if (!m.r && !m.g && !m.b && !m.a) return;
    if (!src.rgba) {
        const int a = src.solid[3];
        p.solid[0] = mul255(mul255(src.solid[0], a), p.mr);
        p.solid[1] = mul255(mul255(src.solid[1], a), p.mg);
        p.solid[2] = mul255(mul255(src.solid[2], a), p.mb);
        p.solid[3] = mul255(a, p.opacity);
        p.solidWord = pack(p.solid);
    }

    const bool allChannels = m.r && m.g && m.b && m.a;
    Mode mode = Mode::Generic;
    if (allChannels && q.blend == BlendFunc::ALPHA_PREMULTIPLIED) mode = Mode::Over;
    else if (!m.r && !m.g && !m.b && m.a && q.blend.src == BlendFactor::Zero &&
             q.blend.dst == BlendFactor::OneMinusSrcAlpha)
        mode = Mode::EraseAlpha;

    if (canvas.dirty && mode != Mode::EraseAlpha) canvas.dirty->add(PixelBox{p.x0, p.y0, p.x1, p.y1});  // erasing only lowers alpha
    const bool solid = src.rgba == nullptr;
    switch (mode) {
        case Mode::Over: solid ? fill<true, Mode::Over>(canvas, q, p) : fill<false, Mode::Over>(canvas, q, p); break;
        case Mode::EraseAlpha:
            solid ? fill<true, Mode::EraseAlpha>(canvas, q, p) : fill<false, Mode::EraseAlpha>(canvas, q, p);
            break;
        case Mode::Generic:
            solid ? fill<true, Mode::Generic>(canvas, q, p) : fill<false, Mode::Generic>(canvas, q, p);
            break;
    }
}

template <class T>
T* as(Node* n) { return dynamic_cast<T*>(n); }

// Fills `src` with the image of a sprite file (a placeholder colour when the
// image has no pixels). False for a sprite with no image.
bool imageSource(const std::string& file, Source* src) {
    if (file.empty()) return false;
    const Image& img = assets::image(file);
    const std::size_t need =
        static_cast<std::size_t>(std::max(0, img.pixelWidth)) * static_cast<std::size_t>(std::max(0, img.pixelHeight)) * 4;
    if (!img.placeholder() && img.pixelWidth > 0 && img.pixelHeight > 0 && img.rgba.size() >= need) {
        src->rgba = img.rgba.data();
        src->pixelWidth = img.pixelWidth;
        src->pixelHeight = img.pixelHeight;
        src->topDown = true;
        src->premultiplied = false;
        return true;
    }
    const std::uint32_t c = placeholderColor(file);
    src->rgba = nullptr;
    src->solid[0] = static_cast<std::uint8_t>(c >> 24);
    src->solid[1] = static_cast<std::uint8_t>(c >> 16);
    src->solid[2] = static_cast<std::uint8_t>(c >> 8);
    src->solid[3] = static_cast<std::uint8_t>(c);
    return true;
}

// Draws one node (not its children) whose content space maps to canvas
// pixels through `toCanvas`.
void drawNode(Canvas& canvas, Node* node, const AffineTransform& toCanvas) {
    if (auto* sprite = as<Sprite>(node)) {
        Node* parent = sprite->getParent();
        if (auto* pt = as<ProgressTimer>(parent); pt && pt->getSprite() == sprite) return;  // drawn by the timer
        Quad q;
        q.toCanvas = toCanvas;
        q.content = sprite->getContentSize();
        q.opacity = sprite->getOpacity();
        q.color = sprite->getColor();
        q.blend = sprite->getBlendFunc();
        q.flipX = sprite->isFlippedX();
        q.flipY = sprite->isFlippedY();
        std::vector<std::uint8_t> copy;
        if (auto* rt = as<RenderTexture>(parent); rt && rt->getSprite() == sprite) {
            // The sprite of a render texture shows the texture's buffer.
            const PixelBuffer& buf = rt->pixels();
            if (buf.empty()) return;
            const std::uint8_t* data = buf.data();
            if (data == canvas.px) {  // drawing a texture into itself: read a copy
                copy.assign(buf.begin(), buf.end());
                data = copy.data();
            }
            q.source.rgba = data;
            q.source.pixelWidth = rt->getPixelWidth();
            q.source.pixelHeight = rt->getPixelHeight();
            q.source.topDown = false;
            q.source.premultiplied = true;
        } else if (!imageSource(sprite->getImageFile(), &q.source)) {
            return;
        }
        drawQuad(canvas, q);
        return;
    }
    if (auto* pt = as<ProgressTimer>(node)) {
        Sprite* sprite = pt->getSprite();
        if (!sprite) return;
        Quad q;
        if (!imageSource(sprite->getImageFile(), &q.source)) return;
        q.toCanvas = toCanvas;
        q.content = pt->getContentSize();
        if (!(q.content.width > 0) || !(q.content.height > 0)) q.content = sprite->getContentSize();
        q.opacity = sprite->getOpacity();
        q.color = sprite->getColor();
        q.blend = sprite->getBlendFunc();
        q.flipX = sprite->isFlippedX();
        q.flipY = sprite->isFlippedY();
        const float alpha = std::clamp(pt->getPercentage(), 0.0f, 100.0f) / 100.0f;
        const Vec2 mid(std::clamp(pt->getMidpoint().x, 0.0f, 1.0f), std::clamp(pt->getMidpoint().y, 0.0f, 1.0f));
        if (pt->getType() == ProgressTimer::Type::BAR) {
            // Along an axis with change rate r the shown share is
            // (1 - r) + r * alpha, growing out of the midpoint.
            const Vec2 rate(std::clamp(pt->getBarChangeRate().x, 0.0f, 1.0f),
                            std::clamp(pt->getBarChangeRate().y, 0.0f, 1.0f));
            const float sx = (1 - rate.x) + rate.x * alpha, sy = (1 - rate.y) + rate.y * alpha;
            q.clip.kind = Clip::Kind::Rect;
            q.clip.x0 = mid.x * (1 - sx);
            q.clip.x1 = q.clip.x0 + sx;
            q.clip.y0 = mid.y * (1 - sy);
            q.clip.y1 = q.clip.y0 + sy;
            if (sx >= 1) q.clip.x1 = 2;  // include the far edge exactly
            if (sy >= 1) q.clip.y1 = 2;
        } else {
            q.clip.kind = Clip::Kind::Radial;
            q.clip.centre = mid;
            q.clip.fraction = alpha;
        }
        drawQuad(canvas, q);
        return;
    }
    if (auto* label = as<Label>(node)) {
        if (label->getString().empty()) return;
        Quad q;
        q.toCanvas = toCanvas;
        q.content = label->getContentSize();
        q.opacity = label->getOpacity();
        q.color = label->getColor();
        q.blend = BlendFunc::ALPHA_PREMULTIPLIED;
        const Color4B& tc = label->getTextColor();
        q.source.solid[0] = tc.r; q.source.solid[1] = tc.g; q.source.solid[2] = tc.b; q.source.solid[3] = tc.a;
        q.clip.kind = Clip::Kind::Rect;
        q.clip.y0 = 0.4f;
        q.clip.y1 = 0.6f;
        drawQuad(canvas, q);
        return;
    }
}

// True when `node` and its ancestors up to `top` (inclusive) are visible.
bool visibleUpTo(Node* node, Node* top) {
    for (Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        if (n == top) return true;
    }
    return true;
}

// `node`'s transform into the parent space of `top` (an ancestor or itself).
AffineTransform transformUpTo(Node* node, Node* top) {
    AffineTransform t = node->getNodeToParentTransform();
    for (Node* n = node; n && n != top;) {
        n = n->getParent();
        if (!n) break;
        t = n->getNodeToParentTransform().concat(t);
    }
    return t;
}

bool writePNG(const std::string& path, int width, int height, bool alpha, const std::vector<std::uint8_t>& topDown) {
    if (width <= 0 || height <= 0 || path.empty()) return false;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    img.flags = PNG_IMAGE_FLAG_FAST;  // favour speed over file size
    const int channels = alpha ? 4 : 3;
    const int ok = png_image_write_to_file(&img, path.c_str(), 0, topDown.data(), width * channels, nullptr);
    png_image_free(&img);
    return ok != 0;
}

}  // namespace

std::uint32_t placeholderColor(const std::string& file) {
    // FNV-1a of the name; each channel kept in 64..255 so that placeholders
    // stand out against the black snapshot background.
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : file) {
        h ^= ch;
        h *= 16777619u;
    }
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    auto channel = [](std::uint32_t v) { return 64u + (v & 0xffu) * 191u / 255u; };
    return (channel(h >> 24) << 24) | (channel(h >> 16) << 16) | (channel(h >> 8) << 8) | 0xffu;
}

// ---- RenderTexture -------------------------------------------------------

RenderTexture* RenderTexture::create(int width, int height) {
    return createAutoreleased<RenderTexture>(width, height);
}

bool RenderTexture::init(int width, int height) {
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return false;
    width_ = width;
    height_ = height;
    dirty_ = PixelBox{};
    std::vector<SpareBuffer>& spares = spareBuffers();
    const auto spare = std::find_if(spares.begin(), spares.end(),
                                    [&](const SpareBuffer& b) { return b.width == width && b.height == height; });
    if (spare != spares.end()) {
        pixels_ = std::move(spare->pixels);
        const std::uint8_t zero[4] = {0, 0, 0, 0};
        const bool all[4] = {true, true, true, true};
        fillBox(pixels_.data(), width, height, spare->dirty, zero, all);
        spares.erase(spare);
    } else {
        pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);  // zero on arrival
    }
    sprite_ = Sprite::create();
    if (!sprite_) return false;
    sprite_->retain();
    sprite_->setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    addChild(sprite_);
    return true;
}

RenderTexture::~RenderTexture() {
    if (sprite_) sprite_->release();
    if (pixels_.empty()) return;
    std::vector<SpareBuffer>& spares = spareBuffers();
    if (spares.size() >= kSpareBuffers) spares.erase(spares.begin());  // the oldest goes
    spares.push_back(SpareBuffer{width_, height_, std::move(pixels_), dirty_});
}

void RenderTexture::begin() { drawing_ = true; }

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}

void RenderTexture::end() { drawing_ = false; }

void RenderTexture::clear(float r, float g, float b, float a) {
    auto level = [](float v) {
        if (!std::isfinite(v)) v = 0;
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    const std::uint8_t c[4] = {level(r), level(g), level(b), level(a)};
    const bool wm[4] = {mask_.r, mask_.g, mask_.b, mask_.a};
    if (pixels_.empty()) return;
    const bool writesZero = (!wm[0] || c[0] == 0) && (!wm[1] || c[1] == 0) && (!wm[2] || c[2] == 0) && (!wm[3] || c[3] == 0);
    if (writesZero) {
        // Outside the box every byte is zero already.
        fillBox(pixels_.data(), width_, height_, dirty_, c, wm);
        if (wm[0] && wm[1] && wm[2] && wm[3]) dirty_ = PixelBox{};
        return;
    }
    fillBox(pixels_.data(), width_, height_, PixelBox{0, 0, width_, height_}, c, wm);
    dirty_ = PixelBox{0, 0, width_, height_};
}

void RenderTexture::visit(Node* node) {
    if (!node || !drawing_ || pixels_.empty()) return;
    Canvas canvas{pixels_.data(), width_, height_, mask_, &dirty_};
    node->visitInDrawOrder([&](Node* n) {
        if (!visibleUpTo(n, node)) return;
        drawNode(canvas, n, transformUpTo(n, node));
    });
}

std::uint32_t RenderTexture::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)) * 4;
    if (i + 3 >= pixels_.size()) return 0;
    return (std::uint32_t{pixels_[i]} << 24) | (std::uint32_t{pixels_[i + 1]} << 16) |
           (std::uint32_t{pixels_[i + 2]} << 8) | std::uint32_t{pixels_[i + 3]};
}

bool RenderTexture::saveToPNG(const std::string& path) const {
    if (width_ <= 0 || height_ <= 0) return false;
    std::vector<std::uint8_t> out(pixels_.size());
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* s = pixels_.data() + static_cast<std::size_t>(height_ - 1 - y) * rowBytes;
        std::uint8_t* d = out.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < width_; ++x, s += 4, d += 4) {
            const int a = s[3];
            for (int k = 0; k < 3; ++k) d[k] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (s[k] * 255 + a / 2) / a));
            d[3] = s[3];
        }
    }
    return writePNG(path, width_, height_, true, out);
}

// ---- snapshots ----------------------------------------------------------

bool snapshotToPNG(Node* root, int pixelWidth, int pixelHeight, const std::string& path) {
    if (!root || pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > kMaxSide || pixelHeight > kMaxSide) return false;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight) * 4, 0);
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // opaque black

    Size visible = Director::getInstance()->getVisibleSize();
    if (!(visible.width > 0) || !(visible.height > 0)) visible = Size(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight));
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    AffineTransform toPixels;
    toPixels.a = static_cast<float>(pixelWidth) / visible.width;
    toPixels.d = static_cast<float>(pixelHeight) / visible.height;
    toPixels.tx = -origin.x * toPixels.a;
    toPixels.ty = -origin.y * toPixels.d;

    Canvas canvas{px.data(), pixelWidth, pixelHeight, ColorMask{}};
    root->visitInDrawOrder([&](Node* n) {
        if (!visibleUpTo(n, root)) return;
        drawNode(canvas, n, toPixels.concat(n->getNodeToWorldTransform()));
    });

    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight) * 3);
    for (int y = 0; y < pixelHeight; ++y) {
        const std::uint8_t* s = px.data() + static_cast<std::size_t>(pixelHeight - 1 - y) * pixelWidth * 4;
        std::uint8_t* d = rgb.data() + static_cast<std::size_t>(y) * pixelWidth * 3;
        for (int x = 0; x < pixelWidth; ++x, s += 4, d += 3) {
            d[0] = s[0]; d[1] = s[1]; d[2] = s[2];
        }
    }
    return writePNG(path, pixelWidth, pixelHeight, false, rgb);
}

}  // namespace eng
