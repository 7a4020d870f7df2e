#pragma once
// Draws PDF pages, on white, as 8-bit RGB rows into a memory file, a band at a time: what the
// page helper does for each page. The last document stays open for the next page, as long as the
// file at its path is still the same one.

#include <poppler.h>

#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>

namespace PageDrawing {

// The document last opened, kept while the file at its path keeps its identity: device, inode,
// size and modification time to the nanosecond. A file replaced or changed there is opened anew.
class OpenDocument {
public:
    OpenDocument() = default;
    OpenDocument(const OpenDocument&) = delete;
    OpenDocument& operator=(const OpenDocument&) = delete;
    ~OpenDocument() { forget(); }

    // The document at path; null when it cannot be opened.
    PopplerDocument* at(const std::string& path);
    void forget();

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        bool operator==(const Identity& other) const;
    };
    Identity identity;
    PopplerDocument* document = nullptr;
};

// Where the rows go: into a memory file that holds exactly width × height × 3 bytes, or written to
// a stream one band after another (where no memory file of that size can be made).
enum class Output { memoryFile, stream };

// Draws page index into `pixels`, rows top to bottom. False when the page or the drawing fails,
// the memory file is not the page's size or the stream takes not every row.
bool draw(PopplerDocument* document, int index, int width, int height, int pixels,
          Output output = Output::memoryFile);

// Whether page index has text other than white space; none when the page cannot be read.
std::optional<bool> hasText(PopplerDocument* document, int index);

} // namespace PageDrawing
