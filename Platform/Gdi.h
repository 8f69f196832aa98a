// Drawing objects in general: deleting them and asking what they are.
#pragma once

#include "Platform/GdiTypes.h"

namespace Platform
{

// Deletes a bitmap, region, font or brush. False for a dead handle, a bitmap still selected into
// a memory device context, or a stock object (which stays).
bool DeleteObject(GdiHandle object);
// An ObjectType; 0 for a dead handle.
[[nodiscard]] int GetObjectType(GdiHandle object);
// Copies what describes the object into buffer: a CBitmapDescription for a bitmap, a CLogFont
// for a font. Answers the bytes written, or, with a null buffer, the bytes needed; 0 when the
// object is dead, of another kind, or the buffer is too small.
int GetObject(GdiHandle object, int bytes, void* buffer);

} // namespace Platform
