#pragma once
// Writes a qpdf document into a temporary file and proves it: every byte reaches the disk or the
// write fails (qpdf alone reports success on a file cut short by a full disk), and the written
// file is read back and must hold the expected pages. Outputs are ordinary unencrypted PDFs.

#include "TemporaryFile.h"

#include <optional>
#include <string>

class QPDF;

namespace PdfOutput {

// False when anything failed; the file is then of no use.
bool write(QPDF& document, TemporaryFile& file, int expectedPages);
// The document written into memory: its bytes, or none when it does not hold the expected
// pages, the write failed or the written cross-reference table does not lead to every object.
// For small documents, which are then checked without a trip through the disk; written without
// object streams.
std::optional<std::string> checkedBytes(QPDF& document, int expectedPages);

} // namespace PdfOutput
