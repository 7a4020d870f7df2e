#pragma once
// The program's entry: the application object, the information entries, the interface language
// and the image library; then one instance per user (a later launch hands its files over and
// ends), the delegate, the tray icon and a clean end on the session's signals, and the event loop,
// inside which the delegate launches.

class KelvaraMain {
public:
    KelvaraMain() = delete;
    static int main(int argc, char** argv);
};
