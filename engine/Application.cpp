/*
 * Fits a frame measured in pixels to a design resolution and holds the pointer to the current
 * application object. A new view copies the shared default frame, so that default has to be set
 * before create. Later frame or design changes rerun updateDesign, which derives the scales that
 * the visible-area getters divide by.
 */
#include "engine/Application.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Observer.h"

namespace eng {
namespace {
GLContextAttrs g_attrs;
Size g_defaultFrame{768, 1024};
Application* g_app = nullptr;

bool validSize(Size s) { return std::isfinite(s.width) && std::isfinite(s.height) && s.width > 0 && s.height > 0; }
}  // namespace

// ---- GLView ------------------------------------------------------------
GLView* GLView::create(const std::string& name) {
    auto* v = new (std::nothrow) GLView();
    if (!v) return nullptr;
    v->name_ = name;
    v->frame_ = g_defaultFrame;
    v->design_ = g_defaultFrame;
    v->updateDesign();
    return v;
}

void GLView::setGLContextAttrs(const GLContextAttrs& a) { g_attrs = a; }
GLContextAttrs GLView::getGLContextAttrs() { return g_attrs; }

void GLView::setDefaultFrameSize(Size pixels) {
    if (validSize(pixels)) g_defaultFrame = pixels;
}
Size GLView::getDefaultFrameSize() { return g_defaultFrame; }

void GLView::setFrameSize(Size pixels) {
    if (!validSize(pixels)) return;
    frame_ = pixels;
    // Until a policy is chosen the design follows the frame, so both scales stay 1.
    if (policy_ == ResolutionPolicy::UNKNOWN) design_ = pixels;
    updateDesign();
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    if (!validSize(Size(w, h))) return;
    design_ = Size(w, h);
    policy_ = policy;
    updateDesign();
}

void GLView::updateDesign() {
    if (!validSize(design_) || !validSize(frame_)) {
        scaleX_ = scaleY_ = 1;
        return;
    }
    scaleX_ = frame_.width / design_.width;
    scaleY_ = frame_.height / design_.height;
    switch (policy_) {
    case ResolutionPolicy::NO_BORDER:
        // The larger scale fills the frame and crops the other axis. A 768x1024 design in a
        // 1536x1024 frame has scales 2 and 1, so 2 wins: the visible size is 768x512 and its
        // origin is (0, 256).
        scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
        break;
    case ResolutionPolicy::SHOW_ALL:
        scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        scaleX_ = scaleY_;
        // The stored design width is overwritten: a 1000x2048 frame with design height 1024 gets
        // scale 2 and width 500.
        design_.width = std::ceil(frame_.width / scaleX_);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        scaleY_ = scaleX_;
        design_.height = std::ceil(frame_.height / scaleY_);
        break;
    case ResolutionPolicy::EXACT_FIT:
    case ResolutionPolicy::UNKNOWN:
        break;
    }
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) return Size(frame_.width / scaleX_, frame_.height / scaleY_);
    return design_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER)
        return Vec2((design_.width * scaleX_ - frame_.width) / 2 / scaleX_,
                    (design_.height * scaleY_ - frame_.height) / 2 / scaleY_);
    return Vec2::ZERO;
}

void GLView::release() {
    Director* d = Director::getInstance();
    // When setOpenGLView calls this it has already swapped the pointer, so the test fails and the
    // new view stays attached.
    if (d->view_ == this) d->view_ = nullptr;
    delete this;
}

// ---- Application -------------------------------------------------------
Application::Application() { g_app = this; }

Application::~Application() {
    // A newer application may have taken over the pointer, which must then survive.
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

bool Application::run() {
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

bool openURL(const std::string& url) {
    observer()->urlOpened(url);
    return true;
}

}  // namespace eng
