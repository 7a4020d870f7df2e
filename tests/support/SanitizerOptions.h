#pragma once
// The sanitizers' settings of every test program and test helper. Include it in exactly one
// source file of a program: it defines the hooks the sanitizer runtime looks up.

extern "C" {
const char* __asan_default_options() {
    return "detect_leaks=1:detect_stack_use_after_return=0";
}
const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
// Allocations the GUI, font, image and codec libraries keep for the life of the process, or lose
// on their own error paths.
const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libfontconfig.so\n"
           "leak:libvips.so\n"
           "leak:libheif.so\n"
           // libvips' WebP saver drops its memory writer when the pixels fail mid-encoding.
           "leak:libwebp.so\n"
           "leak:libdav1d.so\n"
           "leak:libaom.so\n"
           "leak:librsvg-2.so\n"
           "leak:libpoppler.so\n"
           "leak:libx265.so\n"
           "leak:libde265.so\n"
           "leak:libQt6Core.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Widgets.so\n"
           "leak:libQt6XcbQpa.so\n"
           "leak:libdbus-1.so\n"
           // glibc keeps a thread's last dlopen or dlsym error until the thread ends; a library's
           // worker still running when the process exits holds it.
           "leak:_dlerror_run\n";
}
}
