/*
 * Routes the target's output into TemporaryFile::write, so the file's failed state and write-out
 * count stay true for the finish() that follows.
 */
#include "TemporaryFileTarget.h"

#include <unistd.h>

namespace TemporaryFileTarget {

namespace {

// The file writes all of length or fails, so libvips gets either the full count or -1, not a
// partial one.
gint64 onWrite(VipsTargetCustom*, const void* data, gint64 length, gpointer file) {
    return static_cast<TemporaryFile*>(file)->write(static_cast<const char*>(data), length) ? length : -1;
}

gint64 onRead(VipsTargetCustom*, void* buffer, gint64 length, gpointer file) {
    return ::read(static_cast<TemporaryFile*>(file)->descriptor(), buffer, size_t(length));
}

gint64 onSeek(VipsTargetCustom*, gint64 offset, int whence, gpointer file) {
    return ::lseek(static_cast<TemporaryFile*>(file)->descriptor(), off_t(offset), whence);
}

} // namespace

vips::VTarget over(TemporaryFile& file) {
    VipsTargetCustom* target = vips_target_custom_new();
    g_signal_connect(target, "write", G_CALLBACK(onWrite), &file);
    g_signal_connect(target, "read", G_CALLBACK(onRead), &file);
    g_signal_connect(target, "seek", G_CALLBACK(onSeek), &file);
    // The wrapper takes over the reference that vips_target_custom_new returned.
    return vips::VTarget(VIPS_TARGET(target));
}

} // namespace TemporaryFileTarget
