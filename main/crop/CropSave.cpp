/*
 * Runs a list of crops as one pool task, one image after another. start() hands its own copy of
 * the work to cropAll(), whose outcome comes back through the future.
 */
#include "CropSave.h"

#include "engine/ConversionError.h"
#include "platform/Vips.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <vips/vips8>

namespace CropSave {

namespace {

Outcome cropAll(const std::vector<Work>& work, const ImageConverter::CropOptions& options) {
    Vips::start();
    Outcome outcome;
    for (const Work& item : work) {
        // The handlers sit inside the loop, so a failure becomes a message and the next image
        // still runs. VError is itself a std::exception and has to be caught before it.
        try {
            const ImageConverter::Cropped written = ImageConverter::crop(item.path, item.rect, options);
            outcome.outputs.append(written.path);
            if (written.warning) outcome.messages.push_back(*written.warning);
        } catch (const ConversionError& error) {
            outcome.messages.push_back(JobMessage::failure(error));
        } catch (const vips::VError&) {
            // libvips gathers error text in a buffer; clearing it keeps this failure out of later
            // messages.
            vips_error_clear();
            outcome.messages.push_back(JobMessage::failure(ConversionError::unreadable(item.path)));
        } catch (const std::exception&) {
            outcome.messages.push_back(JobMessage::failure(ConversionError::unreadable(item.path)));
        }
    }
    // What libvips keeps per thread is let go after each save.
    vips_thread_shutdown();
    return outcome;
}

} // namespace

QFuture<Outcome> start(std::vector<Work> work, ImageConverter::CropOptions options) {
    return QtConcurrent::run(
        QThreadPool::globalInstance(),
        [work = std::move(work), options = std::move(options)] { return cropAll(work, options); });
}

} // namespace CropSave
