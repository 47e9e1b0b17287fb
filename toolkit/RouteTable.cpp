/*
 * Maps a route code to its row by using the code as an array index. The rows hold factory
 * pointers, so a scene is built only when the router calls one.
 */
#include "toolkit/RouteTable.h"

#include "finale/Eat_View.h"
#include "levels/level12/R1V1.h"
#include "levels/level12/R1V2.h"
#include "levels/level12/R1V3.h"
#include "levels/level12/R2View2.h"
#include "levels/level12/R2View3.h"
#include "levels/level3/R3V1.h"
#include "levels/level3/R3V2.h"
#include "levels/level3/R3V3.h"
#include "levels/level4/R4V1.h"
#include "levels/level4/R4V2.h"
#include "levels/level4/R4V3.h"
#include "levels/level5/R5V1.h"
#include "levels/level5/R5V2.h"
#include "levels/level5/R5V3.h"
#include "menus/HelloWorld.h"
#include "menus/LevelScreen.h"

namespace {

// Row order is the code, so a row inserted in the middle shifts every code after it. For the step
// rows the code is (step - 1) x 5 + level: step 2 of level 3 is 8, R3V2. Codes 1 and 2 share a
// scene and differ only in the level written.
const RouteEntry kRoutes[] = {
    {&HelloWorld::createScene, 0, 1.0f, "HelloWorld"},
    {&R1V1::createScene, 1, 0.0f, "R1V1"},
    {&R1V1::createScene, 2, 0.0f, "R1V1"},
    {&R3V1::createScene, 3, 0.0f, "R3V1"},
    {&R4V1::createScene, 4, 0.0f, "R4V1"},
    {&R5V1::createScene, 5, 0.0f, "R5V1"},
    {&R1V2::createScene, 1, 0.0f, "R1V2"},
    {&R2View2::createScene, 2, 0.0f, "R2View2"},
    {&R3V2::createScene, 3, 0.0f, "R3V2"},
    {&R4V2::createScene, 4, 0.0f, "R4V2"},
    {&R5V2::createScene, 5, 0.0f, "R5V2"},
    {&R1V3::createScene, 1, 0.0f, "R1V3"},
    {&R2View3::createScene, 2, 0.0f, "R2View3"},
    {&R3V3::createScene, 3, 0.0f, "R3V3"},
    {&R4V3::createScene, 4, 0.0f, "R4V3"},
    {&R5V3::createScene, 5, 0.0f, "R5V3"},
    {&Eat_View::createScene, 0, 0.5f, "Eat_View"},
    {&LevelScreen::createScene, 0, 0.5f, "LevelScreen"},
};
// Taken from the table, so the range check in routeFor follows when rows are added.
constexpr int kRouteCount = static_cast<int>(sizeof(kRoutes) / sizeof(kRoutes[0]));

}  // namespace

const RouteEntry* routeFor(int code) {
    if (code < 0 || code >= kRouteCount) return nullptr;
    return &kRoutes[code];
}
