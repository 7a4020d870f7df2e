#pragma once
// The soft glow behind the open ring: a disc reaching 30 points beyond the outermost ring, fading
// outward. Its colour is white in the light appearance and clear in the dark one, so only the
// light appearance shows it.

class QPainter;

struct HudBackdrop {
    // The ring's inner radius (the glow does not depend on it).
    double inner = 0;
    // The ring's outer radius.
    double outer = 0;

    // Draws around the orb centre at (0, 0).
    void paint(QPainter& painter) const;
};
