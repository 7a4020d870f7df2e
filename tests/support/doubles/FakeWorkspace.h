#pragma once
// A workspace for tests: every reveal and every opened link is written down; nothing is shown.
// Installs itself for its lifetime.

#include "platform/desktop/Workspace.h"

#include <vector>

class FakeWorkspace final : public Workspace {
public:
    FakeWorkspace() { Workspace::install(this); }
    ~FakeWorkspace() override { Workspace::install(nullptr); }

    void reveal(const QStringList& paths) override { revealed.push_back(paths); }
    void open(const QUrl& url) override { opened.push_back(url); }

    std::vector<QStringList> revealed;
    std::vector<QUrl> opened;
};
