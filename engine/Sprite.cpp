/*
 * Keeps a sprite's image name, its content size and its use reports to the texture cache in step:
 * a non-empty name is reported used when taken, and released when replaced or at destruction.
 */
#include "engine/Sprite.h"

#include "engine/Assets.h"
#include "engine/Director.h"

namespace eng {

Sprite::Sprite() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

Sprite::~Sprite() {
    if (!file_.empty()) TextureCache::instance().imageReleased(file_);
}

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& file) { return createAutoreleased<Sprite>(file); }

bool Sprite::init(const std::string& file) {
    setTexture(file);
    return true;
}

void Sprite::setTexture(const std::string& file) {
    if (file == file_) {
        // Setting the same file again reports no new use, but it does restore the image's own
        // size.
        if (!file.empty()) setContentSize(assets::imageSize(file));
        return;
    }
    if (!file.empty()) TextureCache::instance().imageUsed(file);
    if (!file_.empty()) TextureCache::instance().imageReleased(file_);
    file_ = file;
    setContentSize(file.empty() ? Size() : assets::imageSize(file));
}

}  // namespace eng
