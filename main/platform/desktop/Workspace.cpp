/*
 * Hands out the installed workspace, or a desktop one built at first need.
 */
#include "Workspace.h"

#include "DesktopWorkspace.h"

namespace {
Workspace* installed = nullptr;
}

Workspace& Workspace::current() {
    if (installed) return *installed;
    static DesktopWorkspace desktop;
    return desktop;
}

void Workspace::install(Workspace* workspace) {
    installed = workspace;
}
