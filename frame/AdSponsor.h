#pragma once
// Static calls into the app's main activity class: the store review prompt
// and the app-open ad request. Nothing creates an AdSponsor; only the two
// static operations are used. A call the Java side cannot take is skipped.
#include "engine/Scene.h"

class AdSponsor : public eng::Layer {
public:
    // The app's main activity class that both calls reach.
    static constexpr const char* kActivityClass = "com/brenquovix/icecream/AppActivity";

    static void RateGame();       // "Review_Popup" "()V"
    static void AppOpenMethod();  // "AppOpenMethod" "()V"

protected:
    AdSponsor() = default;
};
