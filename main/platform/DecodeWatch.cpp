/*
 * Puts a pass-through stage on a decoded image that remembers whether a read of its pixels failed.
 * watched() builds the stage and hangs a shared Watch on the metadata as a blob, passThrough()
 * marks it from libvips' threads, and damagedSource() reads the mark back from an image that
 * carries the blob. Pixels are decoded on demand, so the answer counts once the pipeline has run.
 */
#include "DecodeWatch.h"

#include <atomic>

namespace DecodeWatch {

const char* const field = "kelvara-decode-watch";

namespace {

struct Watch {
    std::atomic<bool> failed{false};
    QString source;
};

// Runs when the last reference to the blob goes, so the Watch outlives out while a derived image
// still carries it.
int dropWatch(void* data, void*) {
    delete static_cast<Watch*>(data);
    return 0;
}

// Copies the decoder's pixels through; a failed read marks the watch.
int passThrough(VipsRegion* out, void* sequence, void*, void* b, gboolean*) {
    auto* in = static_cast<VipsRegion*>(sequence);
    // Preparing in runs the decoder for the area asked of out; out then points at those pixels.
    if (vips_region_prepare(in, &out->valid) == 0 &&
        vips_region_region(out, in, &out->valid, out->valid.left, out->valid.top) == 0)
        return 0;
    static_cast<Watch*>(static_cast<VipsArea*>(b)->data)->failed = true;
    return -1;
}

void releaseBlob(VipsImage*, VipsArea* area) {
    vips_area_unref(area);
}

void releaseInput(VipsImage*, VipsImage* in) {
    g_object_unref(in);
}

} // namespace

vips::VImage watched(const vips::VImage& decoded, const QString& source) {
    VipsImage* in = decoded.get_image();
    VipsImage* out = vips_image_new();
    if (vips_image_pipelinev(out, in->dhint, in, nullptr)) {
        g_object_unref(out);
        throw vips::VError();
    }
    auto* watch = new Watch;
    watch->source = source;
    // The blob starts with one reference, kept for the generate function until out closes; the
    // metadata takes its own.
    VipsBlob* blob = vips_blob_new(dropWatch, watch, sizeof(Watch));
    GValue value = G_VALUE_INIT;
    g_value_init(&value, VIPS_TYPE_BLOB);
    g_value_set_boxed(&value, blob);
    vips_image_set(out, field, &value);
    g_value_unset(&value);
    // The generate function reads through in and reports to the blob: both live as long as out.
    g_object_ref(in);
    g_signal_connect(out, "close", G_CALLBACK(releaseInput), in);
    g_signal_connect(out, "close", G_CALLBACK(releaseBlob), blob);
    if (vips_image_generate(out, vips_start_one, passThrough, vips_stop_one, in, blob)) {
        g_object_unref(out);
        throw vips::VError();
    }
    return vips::VImage(out);
}

std::optional<QString> damagedSource(const vips::VImage& image) {
    VipsImage* pixels = image.get_image();
    // The type is checked first, so an image without the field leaves no message in libvips' error
    // buffer.
    if (!pixels || vips_image_get_typeof(pixels, field) != VIPS_TYPE_BLOB) return std::nullopt;
    GValue value = G_VALUE_INIT;
    if (vips_image_get(pixels, field, &value)) {
        vips_error_clear();
        return std::nullopt;
    }
    auto* area = static_cast<VipsArea*>(g_value_get_boxed(&value));
    std::optional<QString> damaged;
    if (area && area->data) {
        const auto* watch = static_cast<const Watch*>(area->data);
        if (watch->failed) damaged = watch->source;
    }
    // Unset after source is copied: this drops a reference to the blob that owns it.
    g_value_unset(&value);
    return damaged;
}

} // namespace DecodeWatch
