// Texts that hosted VST2 plug-ins write: UTF-8 when they are valid UTF-8, otherwise text of the
// system ANSI code page, so that older plug-ins' names still arrive readable.
#pragma once

#include "Mirren/Core/CharString.h"

#include <cstddef>

namespace Mirren::Audio::VSTHost
{

// The text as valid UTF-8: kept when it is valid UTF-8, else read whole in the ANSI code page
// (Mirren/System/UTF8.h). Null gives "".
[[nodiscard]] Core::CCharString ReadPluginText(const char* text);

// A plug-in may fill a buffer to its end without a terminator: the last byte is forced to 0
// before the buffer is read as a text.
inline void TerminatePluginBuffer(char* buffer, std::size_t size) noexcept
{
    buffer[size - 1] = 0;
}

} // namespace Mirren::Audio::VSTHost
