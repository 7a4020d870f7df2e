/*
 * Hands out the installed window system, or else an X11 one built on first need.
 */
#include "WindowSystem.h"

#include "X11WindowSystem.h"

namespace {
WindowSystem* installed = nullptr;
}

WindowSystem& WindowSystem::current() {
    if (installed) return *installed;
    static X11WindowSystem platform;
    return platform;
}

void WindowSystem::install(WindowSystem* system) {
    installed = system;
}
