// A program of its own: every check here must meet the engine's one-time set-up for the first time.
#include "engine/EngineWarmUp.h"
#include "engine/ImageConverter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <vips/vips8>

#include <thread>

using namespace ImageConverter;

namespace {

// Written by Qt, so that libvips has not started when the test begins.
QString photo(const QTemporaryDir& dir, const QString& name) {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    const QString path = dir.path() + "/" + name;
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

void expectConverted(const JobOutcome& outcome, const char* extension) {
    ASSERT_TRUE(outcome.messages.empty()) << qPrintable(outcome.messages.front().text);
    ASSERT_EQ(outcome.outputs.size(), 1u);
    EXPECT_TRUE(outcome.outputs.front().endsWith(QLatin1String(extension)));
    const vips::VImage out = vips::VImage::new_from_file(outcome.outputs.front().toUtf8().constData());
    EXPECT_EQ(out.width(), 64);
    EXPECT_EQ(out.height(), 48);
}

const std::vector<ImageFormat> expectedAtLeast{ImageFormat::jpeg, ImageFormat::png, ImageFormat::webp,
                                               ImageFormat::tiff, ImageFormat::gif, ImageFormat::bmp,
                                               ImageFormat::pdf};

} // namespace

// The warm-up on a thread of its own and a drop on this one, both the first to set the engine up:
// each sees the same writable formats and the drop converts as it would later.
TEST(EngineWarmUp, firstUseBesideTheWarmUpGivesTheSameAnswer) {
    QTemporaryDir dir;
    const QString source = photo(dir, "first.png");
    std::vector<ImageFormat> warmed;
    std::thread warming([&warmed] { warmed = EngineWarmUp::run(); });

    const std::vector<ImageFormat> seen = ImageFormat::available();
    JobRequest request;
    request.files = {{source, std::nullopt}};
    request.to = ImageFormat::webp;
    const JobOutcome outcome = runJob(request);
    warming.join();

    EXPECT_EQ(warmed, seen);
    for (ImageFormat format : expectedAtLeast)
        EXPECT_NE(std::find(seen.begin(), seen.end(), format), seen.end()) << qPrintable(format.toString());
    expectConverted(outcome, ".webp");
}

// A drop that arrives while the warm-up still runs on the job thread waits its turn there and
// finds the set-up done.
TEST(EngineWarmUp, dropQueuedBehindTheWarmUpConverts) {
    QTemporaryDir dir;
    QFuture<std::vector<ImageFormat>> warming = warmUp();
    JobRequest request;
    request.files = {{photo(dir, "early.png"), std::nullopt}};
    request.to = ImageFormat::jpeg;
    QFuture<JobOutcome> drop = convertAll(request);

    // Waited for as the orb does: result() on an unfinished future would run the queued job here.
    ASSERT_TRUE(eventually([&drop] { return drop.isFinished(); }, 120000));
    const JobOutcome outcome = drop.result();
    EXPECT_TRUE(warming.isFinished());
    EXPECT_EQ(warming.result(), ImageFormat::available());
    expectConverted(outcome, ".jpg");
}
