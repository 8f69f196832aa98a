// Whether the system is of the version 6.1 family or newer, which the file dialogs ask.
#pragma once

#include <cstdint>

namespace Mirren::GUI
{

// The rule: major above 6, or 6 with minor 1 or more.
[[nodiscard]] constexpr bool IsVersion7OrLater(std::uint32_t major, std::uint32_t minor) noexcept
{
    return major > 6 || (major == 6 && minor >= 1);
}

// Asks the system each time: the major version in the low byte of its version word, the minor in
// the next.
[[nodiscard]] bool IsWindows7OrLater();

} // namespace Mirren::GUI
