/*
 * Holds the current observer as a plain pointer it never deletes; setting null brings back the
 * shared silent one.
 */
#include "engine/Observer.h"

namespace eng {
namespace {
EngineObserver& silentObserver() {
    static EngineObserver* silent = new EngineObserver();  // never destroyed
    return *silent;
}
EngineObserver* g_observer = nullptr;
}  // namespace

void setObserver(EngineObserver* o) { g_observer = o; }
EngineObserver* observer() { return g_observer ? g_observer : &silentObserver(); }

}  // namespace eng
