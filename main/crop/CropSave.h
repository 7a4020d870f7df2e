#pragma once
// The save of a crop session as its own job: crops each image of the work in turn, in the
// background, into cropped copies, and collects what it wrote with the failures and size
// warnings; one image failing does not stop the others.

#include "engine/ImageCrop.h"
#include "engine/JobMessage.h"

#include <QFuture>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace CropSave {

// One image to crop and its frame in unit coordinates.
struct Work {
    QString path;
    QRectF rect;
};

struct Outcome {
    QStringList outputs;
    std::vector<JobMessage> messages;
};

// Crops every image of work with options, on the pool's threads.
QFuture<Outcome> start(std::vector<Work> work, ImageConverter::CropOptions options);

} // namespace CropSave
