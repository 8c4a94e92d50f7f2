#include "app/ad_hook.h"

namespace {
AdHook g_idle;  // no ad layer yet: every event is dropped
AdHook* g_hook = &g_idle;
}  // namespace

AdHook& adHook() { return *g_hook; }
void setAdHook(AdHook* hook) { g_hook = hook ? hook : &g_idle; }
