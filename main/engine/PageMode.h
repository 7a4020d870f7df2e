#pragma once
// How a PDF target treats several inputs or pages.

enum class PageMode {
    separate, // one output per input file, or per page when a PDF is split
    combined, // all inputs merged into one PDF
};
