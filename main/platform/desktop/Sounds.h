#pragma once
// The desktop's sounds: the short event sounds that tell how a job ended or that the orb is
// here, and the bell where an action has nothing to act on. The program plays them through the
// desktop's sound theme; tests install sounds of their own that only count.

#include <QString>

enum class SystemSound {
    // A job or a save that wrote files.
    pop,
    // A job that wrote nothing.
    basso,
    // One pulse of finding the orb.
    glass,
};

class Sounds {
public:
    virtual ~Sounds() = default;

    // The installed one, or the desktop's.
    static Sounds& current();
    // Not owned; nullptr goes back to the desktop's.
    static void install(Sounds* sounds);

    // Plays the sound and returns at once; silent where no sound server answers.
    virtual void play(SystemSound sound) = 0;
    // The bell.
    virtual void beep() = 0;
    // Stops the sound where it still plays and plays it again from the start at a volume from 0
    // to 1; false when the desktop has no such sound.
    virtual bool playFromStart(SystemSound sound, double volume) = 0;

    // The sound theme's event name of a sound ("complete", "dialog-error", "message").
    static QString eventName(SystemSound sound);
};
