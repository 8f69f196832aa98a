// Inside the X11 backend: what taking and serving the CLIPBOARD selection share.
#pragma once

#include <chrono>
#include <cstdint>

namespace Platform::X11::X11ClipboardDetail
{

inline std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace Platform::X11::X11ClipboardDetail
