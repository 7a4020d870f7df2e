#pragma once
// Stopping the conversions when the program ends: the running job notices at its next step
// (before another input, page or trial encoding, and before an output is published) and unwinds,
// removing its temporary files on the way, so nothing half-made is left beside the user's files.

namespace ImageConverter {

// What a step throws once a stop has been asked for; it is no file's failure.
struct JobStopped {};

namespace JobStop {
// Safe from any thread and from the quit path.
void request();
// For tests that run jobs again after a stop.
void clear();
bool requested();
// Throws JobStopped when a stop has been asked for.
void check();
} // namespace JobStop

} // namespace ImageConverter
