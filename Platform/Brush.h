// Solid brushes and the system colours with their brushes.
#pragma once

#include "Platform/GdiTypes.h"

namespace Platform
{

// A new solid brush; the caller deletes it with DeleteObject.
[[nodiscard]] GdiHandle CreateSolidBrush(ColorRef color);
// The desktop's colour scheme, light unless an application set some of its colours; 0 for an
// unknown index.
[[nodiscard]] ColorRef GetSysColor(int index);
// Sets count colours of the scheme (indexes[i] to colors[i]) for every window of the process; the
// windows show them as they next paint. False, with nothing set, for an unknown index.
bool SetSysColors(int count, const int* indexes, const ColorRef* colors);
// A stock brush of the system colour, which follows the scheme (never deleted); null for an
// unknown index.
[[nodiscard]] GdiHandle GetSysColorBrush(int index);

} // namespace Platform
