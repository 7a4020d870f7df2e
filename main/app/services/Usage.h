#pragma once
// The usage counters: what the program counts while statistics are on. Not part of this build
// yet: nothing is counted.

class Usage {
public:
    // The program has launched and shows the orb.
    static void launched();
    // The program is about to end cleanly.
    static void terminating();
};
