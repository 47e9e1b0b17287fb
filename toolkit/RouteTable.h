#pragma once
// The screen router's table: which scene each route code (LEVEL_NO) names,
// the level it writes, and the fade it comes in under. The router
// (GeneratorClass::replaceScreen) walks this table; nothing else knows the
// codes' scenes.
//
//   0  the title          1..5   the first step of levels 1..5
//   6..10  the second step of levels 1..5    11..15  the third step
//   16 the finale         17     the level select
namespace eng {
class Scene;
}

// One row of the router's table.
struct RouteEntry {
    eng::Scene* (*createScene)();
    int level;   // written to LEVEL, or 0 for "not written"
    float fade;  // seconds
    const char* sceneName;
};
// The row for a route code, or null outside 0..17.
const RouteEntry* routeFor(int code);
