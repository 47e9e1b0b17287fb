#pragma once
// A render texture: a real RGBA8 pixel buffer, transparent at creation, origin
// bottom-left. Between begin() and end(), visit(node) rasterises a node
// subtree in software with each sprite's blend function and the current
// colour write mask. The texture is itself a node; its sprite shows it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Sprite;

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
    // Draws `node` and its visible descendants with their transforms
    // relative to this texture's parent space (as if drawn in place).
    void visit(Node* node);
    void setColorMask(const ColorMask& m) { mask_ = m; }
    const ColorMask& getColorMask() const { return mask_; }
    // The sprite that shows the texture (child of this node).
    Sprite* getSprite() const { return sprite_; }
    int getPixelWidth() const { return width_; }
    int getPixelHeight() const { return height_; }
    // Pixel (x, y), origin bottom-left.
    std::uint32_t pixelAt(int x, int y) const;  // 0xRRGGBBAA
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    bool saveToPNG(const std::string& path) const;
    const char* typeName() const override { return "RenderTexture"; }

protected:
    RenderTexture() = default;

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
    ColorMask mask_;
    bool drawing_ = false;
    Sprite* sprite_ = nullptr;
};

// Renders the running scene (or any node) into an image of the frame's pixel
// size and writes it as a PNG. Placeholder images are drawn as rectangles in
// a colour derived from the file name; real PNGs with their pixels.
bool snapshotToPNG(Node* root, int pixelWidth, int pixelHeight, const std::string& path);

}  // namespace eng
