#pragma once
// The application object and the view.
#include <string>

#include "engine/Types.h"

namespace eng {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
    int multisamplingCount = 0;
    bool operator==(const GLContextAttrs&) const = default;
};

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

// The view: frame size in pixels, design resolution, visible area.
class GLView {
public:
    static GLView* create(const std::string& name);
    static void setGLContextAttrs(const GLContextAttrs& a);
    static GLContextAttrs getGLContextAttrs();
    // The frame size every new view gets (the host sets it before launch).
    static void setDefaultFrameSize(Size pixels);
    static Size getDefaultFrameSize();

    const std::string& getName() const { return name_; }
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Pixels per design unit.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Deletes the view (detaching it from the director first).
    void release();

private:
    GLView() = default;
    void updateDesign();
    std::string name_;
    Size frame_{768, 1024};
    Size design_{768, 1024};
    ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
    float scaleX_ = 1, scaleY_ = 1;
};

// The application base. Constructing one makes it the process's application
// object; the one object is what the engine calls at launch and on the
// life-cycle events.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Starts the app: asks for the GL attributes, then launches.
    bool run();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
};

// The URL opener: hands the address to the observer (the host prints it).
bool openURL(const std::string& url);

}  // namespace eng
