/*
 * Sets up libvips under a once flag, so concurrent callers wait until the first has finished.
 */
#include "Vips.h"

#include <vips/vips8>

#include <cstdlib>
#include <mutex>

namespace Vips {

void start() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("kelvara") != 0) vips_error_exit("libvips could not start");
        vips_cache_set_max(0);
        // Blocking a class blocks its subclasses too, so this must come before the loaders below
        // are let through again.
        vips_operation_block_set("VipsForeignLoad", TRUE);
        for (const char* trusted :
             {"VipsForeignLoadJpeg", "VipsForeignLoadPng", "VipsForeignLoadWebp", "VipsForeignLoadTiff",
              "VipsForeignLoadNsgif", "VipsForeignLoadHeif", "VipsForeignLoadSvg"})
            vips_operation_block_set(trusted, FALSE);
        vips_operation_block_set("VipsForeignSaveMagick", TRUE);
    });
}

} // namespace Vips
