// Reading an SVG for the images it carries, as the SVG drawing helper does before it draws,
// with the same image readers open to it. Whatever the bytes, the reading answers without
// crashing, hanging or leaking, and a drawing that is not well-formed is never passed.

#include "draw/EmbeddedImages.h"

#include <libxml/parser.h>
#include <vips/vips8>

#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    EmbeddedImages::startLibvips((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view svg(reinterpret_cast<const char*>(data), size);
    if (EmbeddedImages::withinCap(svg)) {
        xmlDoc* document =
            xmlReadMemory(svg.data(), int(svg.size()), nullptr, nullptr,
                          XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!document) {
            std::fprintf(stderr, "a drawing that is not well-formed was passed\n");
            std::abort();
        }
        xmlFreeDoc(document);
    }
    vips_error_clear();
    return 0;
}
