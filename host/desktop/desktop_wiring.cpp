// Until the desktop host lands: no host calls, and --level opens nothing.
#include "host/desktop/options.h"

void installDesktopHost(const DesktopOptions&, twig::WindowGLView*) {}
void uninstallDesktopHost() {}
bool desktopQuitRequested() { return false; }
void openLevelForDevelopment(int) {}
