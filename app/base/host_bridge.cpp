#include "app/base/host_bridge.h"

#include <atomic>

const char* AppActivityClassName = PW_HOST_ACTIVITY_CLASS;
const char* AppActivityClassName1 = PW_HOST_ACTIVITY_CLASS;

namespace {
// Set once by the host (JNI_OnLoad runs on a host thread), read on the game thread.
std::atomic<HostBridge*> g_host{nullptr};
}  // namespace

HostBridge* hostBridge() { return g_host.load(std::memory_order_acquire); }
void setHostBridge(HostBridge* host) { g_host.store(host, std::memory_order_release); }
