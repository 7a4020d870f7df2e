#include "HeifEncoder.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <string>

#include <sys/mman.h>

// Rebuilds an image's EXIF block from its fields (orientation, sizes), as every libvips saver
// does before it writes the block; exported by libvips, though not in its public headers.
extern "C" int vips__exif_update(VipsImage* image);

namespace {

using vips::VImage;

[[noreturn]] void fail(const std::string& what) {
    throw vips::VError("heic: " + what);
}

void check(const heif_error& error) {
    if (error.code != heif_error_Ok) fail(error.message ? error.message : "encoder error");
}

struct Release {
    void operator()(heif_context* context) const { heif_context_free(context); }
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
    void operator()(heif_image* image) const { heif_image_release(image); }
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
    void operator()(heif_encoding_options* options) const { heif_encoding_options_free(options); }
};
template <class T> using Owned = std::unique_ptr<T, Release>;

// Grey becomes RGB as libvips' savers make it; a grey profile cannot describe the result.
VImage rgbPixels(const VImage& image) {
    if (image.format() != VIPS_FORMAT_UCHAR) fail("8 bits per component expected");
    if (image.bands() < 1 || image.bands() > 4) fail("grey or RGB, with or without alpha, expected");
    if (image.bands() >= 3) return image;
    VImage rgb = image.colourspace(VIPS_INTERPRETATION_sRGB).copy();
    vips_image_remove(rgb.get_image(), VIPS_META_ICC_NAME);
    return rgb;
}

void setPixels(heif_image* target, const VImage& image) {
    check(heif_image_add_plane(target, heif_channel_interleaved, image.width(), image.height(), 8));
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(target, heif_channel_interleaved, &stride);
    if (!plane) fail("no plane");
    const VImage pixels = image.copy_memory();
    const auto* rows = static_cast<const uint8_t*>(pixels.data());
    const size_t row = size_t(pixels.width()) * size_t(pixels.bands());
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(plane + size_t(y) * size_t(stride), rows + size_t(y) * row, row);
}

void setProfile(heif_image* target, const VImage& image) {
    if (!image.get_typeof(VIPS_META_ICC_NAME)) return;
    size_t length = 0;
    const void* data = image.get_blob(VIPS_META_ICC_NAME, &length);
    check(heif_image_set_raw_color_profile(target, "rICC", data, length));
}

void addMetadata(heif_context* context, heif_image_handle* handle, VImage image) {
    if (vips__exif_update(image.get_image()) != 0) fail("exif");
    size_t length = 0;
    if (image.get_typeof(VIPS_META_EXIF_NAME)) {
        const void* data = image.get_blob(VIPS_META_EXIF_NAME, &length);
        check(heif_context_add_exif_metadata(context, handle, data, int(length)));
    }
    if (image.get_typeof(VIPS_META_XMP_NAME)) {
        const void* data = image.get_blob(VIPS_META_XMP_NAME, &length);
        check(heif_context_add_XMP_metadata(context, handle, data, int(length)));
    }
}

heif_error append(heif_context*, const void* data, size_t length, void* bytes) {
    static_cast<QByteArray*>(bytes)->append(static_cast<const char*>(data), qsizetype(length));
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// What x265 holds while it encodes one picture, measured at the preset we use: about 14 bytes a
// pixel at 4:2:0 and 24 at 4:4:4, with the address space of its worker threads on top.
constexpr size_t encoderBytesPerPixel420 = 16;
constexpr size_t encoderBytesPerPixel444 = 26;
constexpr size_t encoderThreadBytes = size_t(1) << 30;

// x265 does not survive an allocation that fails: it goes on with the null pointer. So the memory
// it will want is asked of the system first, without touching it: a limit on the address space,
// or a machine without that much memory and swap, answers no, and the file fails instead of the
// program.
void ensureEncoderMemory(const VImage& image, bool fullChroma) {
    const size_t pixels = size_t(image.width()) * size_t(image.height());
    const size_t bytes =
        pixels * (fullChroma ? encoderBytesPerPixel444 : encoderBytesPerPixel420) + encoderThreadBytes;
    void* probe = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) fail("not enough memory for the encoder");
    ::munmap(probe, bytes);
}

// Settings an encoder may not know are skipped, as libvips skips them.
void setString(heif_encoder* encoder, const char* name, const char* value) {
    const heif_error error = heif_encoder_set_parameter_string(encoder, name, value);
    if (error.code != heif_error_Ok && error.subcode != heif_suberror_Unsupported_parameter) check(error);
}

} // namespace

namespace HeifEncoder {

// Among x265's presets, "fast" gave the shortest time on camera photos at the quality of the
// slower default: files about 4% larger at the same PSNR, in less than half the CPU time. The
// faster presets came out identical to it or visibly worse.
const char* const preset = "fast";

bool available() {
    return heif_have_encoder_for_format(heif_compression_HEVC) != 0;
}

QByteArray encode(const vips::VImage& source, int quality) {
    // A copy: the EXIF rebuild writes into the image's fields.
    const VImage image = rgbPixels(source).copy();
    Owned<heif_context> context(heif_context_alloc());
    heif_encoder* rawEncoder = nullptr;
    check(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder));
    Owned<heif_encoder> encoder(rawEncoder);
    check(heif_encoder_set_lossy_quality(encoder.get(), quality));
    check(heif_encoder_set_lossless(encoder.get(), 0));
    setString(encoder.get(), "preset", preset);
    // Full colour resolution from quality 90 up, as libvips chooses it.
    const bool fullChroma = quality >= 90;
    setString(encoder.get(), "chroma", fullChroma ? "444" : "420");

    const bool alpha = image.has_alpha();
    heif_image* rawImage = nullptr;
    check(heif_image_create(image.width(), image.height(), heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage));
    Owned<heif_image> picture(rawImage);
    setPixels(picture.get(), image);
    setProfile(picture.get(), image);

    Owned<heif_encoding_options> options(heif_encoding_options_alloc());
    options->save_alpha_channel = alpha ? 1 : 0;
    heif_image_handle* rawHandle = nullptr;
    ensureEncoderMemory(image, fullChroma);
    check(heif_context_encode_image(context.get(), picture.get(), encoder.get(), options.get(), &rawHandle));
    Owned<heif_image_handle> handle(rawHandle);
    addMetadata(context.get(), handle.get(), image);

    QByteArray bytes;
    heif_writer writer{1, append};
    check(heif_context_write(context.get(), &writer, &bytes));
    if (bytes.isEmpty()) fail("nothing written");
    return bytes;
}

} // namespace HeifEncoder
