// OSMesa keeps one framebuffer per distinct buffer size for the life of the process and never
// frees them; the leak checker would report them at exit. Include this in exactly one source of a
// test program that renders with OpenGL contexts.
#pragma once

// Visible to the sanitizer runtime, which asks the program for it.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\n";
}
