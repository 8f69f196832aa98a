// Solid brushes and the system colours with their brushes.
#pragma once

#include "Platform/GdiTypes.h"

namespace Platform
{

// A new solid brush; the caller deletes it with DeleteObject.
[[nodiscard]] GdiHandle CreateSolidBrush(ColorRef color);
// The fixed light colour scheme of the desktop; 0 for an unknown index.
[[nodiscard]] ColorRef GetSysColor(int index);
// A stock brush of the system colour (never deleted); null for an unknown index.
[[nodiscard]] GdiHandle GetSysColorBrush(int index);

} // namespace Platform
