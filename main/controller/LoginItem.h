#pragma once
// Opening the program when the user logs in. Not part of this build yet: it is never on, and
// switching it does nothing.

class LoginItem {
public:
    bool isEnabled() const;
    // Switches it off when it is on, else on; a refusal of the desktop only beeps.
    void toggle();
};
