#pragma once
// A render texture: a real RGBA8 pixel buffer, transparent at creation, origin
// bottom-left. Between begin() and end(), visit(node) rasterises a node
// subtree in software with each sprite's blend function and the current
// colour write mask. The texture is itself a node; its sprite shows it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/PixelBuffer.h"

namespace eng {

class Sprite;

// A box of pixels, [x0, x1) x [y0, y1); empty when x0 >= x1 or y0 >= y1.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    // Grows the box to cover another one.
    void add(const PixelBox& b) {
        if (b.empty()) return;
        if (empty()) {
            *this = b;
            return;
        }
        x0 = b.x0 < x0 ? b.x0 : x0; y0 = b.y0 < y0 ? b.y0 : y0;
        x1 = b.x1 > x1 ? b.x1 : x1; y1 = b.y1 > y1 ? b.y1 : y1;
    }
};

struct ColorMask {
    bool r = true, g = true, b = true, a = true;
};

class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);
    bool init(int width, int height);
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    void clear(float r, float g, float b, float a);
    // Draws `node` and its visible descendants, in draw order, with each
    // sprite's blend function and the current colour mask. Coordinates: the
    // node's own node-to-parent transform (and its descendants' below it)
    // maps straight into texture pixels, one pixel per unit with the origin
    // at the bottom-left corner; the transforms of the node's ancestors are
    // not applied. So a node drawn from a layer lands in the texture where it
    // stands in the layer, as if the texture lay at the layer's origin.
    // Each node's own opacity and colour tint apply (a parent's do not pass
    // down). Outside begin() / end() it draws nothing.
    void visit(Node* node);
    void setColorMask(const ColorMask& m) { mask_ = m; }
    const ColorMask& getColorMask() const { return mask_; }
    // The sprite that shows the texture (child of this node, centred on the
    // node's position, content size = the pixel size). Drawn, it shows the
    // buffer as premultiplied pixels; a colour above its pixel's alpha (left
    // by an alpha-only erase) counts as that alpha, so erased holes are
    // transparent.
    Sprite* getSprite() const { return sprite_; }
    int getPixelWidth() const { return width_; }
    int getPixelHeight() const { return height_; }
    // Pixel (x, y), origin bottom-left, as stored (colour premultiplied by
    // alpha); 0 outside the texture.
    std::uint32_t pixelAt(int x, int y) const;  // 0xRRGGBBAA
    // RGBA rows, bottom row first, colour premultiplied by alpha.
    const PixelBuffer& pixels() const { return pixels_; }
    // Writes the texture as an RGBA PNG (top row first, straight alpha).
    bool saveToPNG(const std::string& path) const;
    const char* typeName() const override { return "RenderTexture"; }

protected:
    template <class T_, class... A_>
    friend T_* createAutoreleased(A_&&... args);
    RenderTexture() = default;
    ~RenderTexture() override;

private:
    int width_ = 0, height_ = 0;
    PixelBuffer pixels_;
    // Every pixel outside this box is transparent black (all bytes 0), so
    // making the buffer transparent again only has to clear the box. A
    // texture's buffer is kept for the next texture of the same size when
    // the texture goes, which then clears only what was drawn in it.
    PixelBox dirty_;
    ColorMask mask_;
    bool drawing_ = false;
    Sprite* sprite_ = nullptr;
};

// Renders the running scene (or any node) into an image of the frame's pixel
// size and writes it as a PNG. Placeholder images are drawn as rectangles in
// a colour derived from the file name; real PNGs with their pixels.
// Nodes are drawn through their world transforms, design units scaled to
// pixels by pixelWidth / visible width and pixelHeight / visible height (the
// visible origin at the bottom-left pixel), onto an opaque black background.
// Render textures show their buffers, progress bars the shown part of their
// sprite, labels a bar across the middle of their box in the text colour;
// particles and skeletons draw nothing. Written as an opaque RGB PNG.
bool snapshotToPNG(Node* root, int pixelWidth, int pixelHeight, const std::string& path);

// The opaque placeholder colour of an image file name (0xRRGGBBAA), as drawn
// for an image without pixels.
std::uint32_t placeholderColor(const std::string& file);

}  // namespace eng
