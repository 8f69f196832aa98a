// File calls that take the framework's UTF-8 paths where the platform's own calls take wide
// text: callers name files the same way on every system.
#pragma once

#include <cstdio>

namespace Mirren::Win32Utf8
{

// Opens path (UTF-8, '\' read as '/') with the fopen mode text and stores the stream in *file,
// which the caller closes with fclose. 0 on success; otherwise the system's error code, *file
// being null: EINVAL for a null file, path or mode (*file, when given, is set to null first).
// Any thread.
[[nodiscard]] int FileOpen(std::FILE** file, const char* path, const char* mode);

} // namespace Mirren::Win32Utf8
