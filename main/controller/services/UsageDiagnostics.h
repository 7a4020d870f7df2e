#pragma once
// Counting the moments the interface hung. Not part of this build yet: starting does nothing.

class UsageDiagnostics {
public:
    static void start();
};
