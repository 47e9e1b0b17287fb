#pragma once
// A sprite draws one image file. Its content size is the image's size from
// the asset catalogue (never null: a missing image is a sized placeholder).
#include <string>

#include "engine/Node.h"

namespace eng {

class Sprite : public Node {
public:
    static Sprite* create();                         // empty: no image, size 0 x 0
    static Sprite* create(const std::string& file);  // never null for a missing image
    bool init() override { return true; }
    bool init(const std::string& file);

    // Replaces the image (and the content size with the new image's size).
    void setTexture(const std::string& file);
    // The current image file ("" for an empty sprite).
    const std::string& getImageFile() const { return file_; }

    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    const char* typeName() const override { return "Sprite"; }

protected:
    template <class T_, class... A_>
    friend T_* createAutoreleased(A_&&... args);
    Sprite();
    ~Sprite() override;

private:
    std::string file_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace eng
