/*
 * Passes both requests to Java as static void calls with no arguments.
 */
#include "frame/AdSponsor.h"

#include "frame/JavaCall.h"

void AdSponsor::RateGame() { javacall::callStaticVoid(kActivityClass, "Review_Popup", "()V"); }

void AdSponsor::AppOpenMethod() { javacall::callStaticVoid(kActivityClass, "AppOpenMethod", "()V"); }
