#pragma once
// The application delegate: the engine calls it for the GL context
// attributes, at launch and on the two life-cycle events.
#include "engine/Application.h"

class AppDelegate : public eng::Application {
public:
    // Gives the engine the game's settings identity (folder and first line).
    AppDelegate();
    ~AppDelegate() override;

    // Launch: the "Demo" view when there is none, the 768 x 1024 exact-fit
    // design resolution, the looping background music when MUSIC is 1, the
    // scale ratios, then the start scene as the first scene. Returns true.
    bool applicationDidFinishLaunching() override;
    // Flushes the settings, stops the frame loop and leaves no sound playing
    // or paused.
    void applicationDidEnterBackground() override;
    // Starts the frame loop and resumes paused sound (none is left).
    void applicationWillEnterForeground() override;
    // RGBA 8-8-8-8, depth 24, stencil 8, no multisampling.
    void initGLContextAttrs() override;
};
