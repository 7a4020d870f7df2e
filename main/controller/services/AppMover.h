#pragma once
// Offering to move the program into the user's Applications folder. Not part of this build yet:
// there is nothing to offer.

class AppMover {
public:
    // Makes the offer where it applies, before anything is shown. Answers whether launching goes
    // on; false when the program was moved and is ending to start again from its new place.
    static bool offerIfNeeded() { return true; }
};
