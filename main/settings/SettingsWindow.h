#pragma once
// The Settings window. Not part of this build yet: showing it does nothing.

class SettingsWindow {
public:
    // Makes the window the first time, then brings it to the front.
    static void show();
};
