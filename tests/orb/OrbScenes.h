#pragma once
// The orb in each of its phases, for tests that look at its pixels and for the pictures of every
// phase: a model with six petals, a root view at the panel size the phase is shown at, and a
// virtual clock to settle the motion on.

#include "orb/OrbModel.h"
#include "orb/OrbRootView.h"
#include "platform/desktop/Appearance.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class VirtualAnimationClock;

namespace OrbScenes {

// Six slots: JPG, PNG, HEIC, PDF, TIFF and a named JPEG slot with a 2 MB limit.
std::vector<Slot> slots();
// Their petals on the full ring around an orb in the middle of a large screen.
std::vector<Petal> ring();
// A small camera-like picture: sky, hills and a sun.
QImage photo(int width, int height);

// The view's drawing at its size and the pixel ratio, on a transparent image.
QImage render(OrbRootView& view, double pixelRatio = 1);

struct Scene {
    QString name;
    // Side of the panel the phase is shown in.
    int side;
    // Puts the model into the phase; the motion is left to settle for two seconds after it.
    std::function<void(OrbModel&)> set;
    // What happens then (a job ending, say), and how long after it the picture is taken.
    std::function<void(OrbModel&)> then;
    std::chrono::milliseconds after{0};
};

// idle, idle-hover, dragging, dragging-bare (no thumbnail), dragging-crop, picking, working-progress,
// working-single, done, done-many, done-thousand, failed, refused, notice, locate.
const std::vector<Scene>& all();
const Scene& named(const QString& name);

// A model and its root view on a virtual clock, started at a fixed time so the turning arcs stand at
// the same angle in every run. The clock comes first: it is in place before the view is made and
// goes after it.
struct Stage {
    explicit Stage(double referenceStart = 7.3);
    std::unique_ptr<VirtualAnimationClock> clock;
    OrbModel model;
    OrbRootView view{model};
    // Plays the named scene.
    void play(const QString& name);
    QImage render(double pixelRatio = 1) { return OrbScenes::render(view, pixelRatio); }
};

// Sets the scene up on model and view (resized to the scene's side), moving the clock as it goes.
void play(const Scene& scene, OrbModel& model, OrbRootView& view, VirtualAnimationClock& clock);

} // namespace OrbScenes
