// Inside the window system: the reader of cursor files. Not for use outside Platform.
#pragma once

#include "Platform/Cursor.h"

#include <cstddef>
#include <cstdint>

namespace Platform
{

// Reads the image of the file nearest preferredSize; false when the bytes are no cursor file or
// lie (see LoadCursorFromMemory).
[[nodiscard]] bool ReadCursorFile(const std::uint8_t* bytes, std::size_t size,
    int preferredSize, CCursorImage& image);

} // namespace Platform
