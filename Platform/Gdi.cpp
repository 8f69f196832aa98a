// Deleting and describing drawing objects.
#include "Platform/Gdi.h"

#include "Platform/GdiObjects.h"

#include <cstring>

namespace Platform
{

namespace
{

// Deletes drawing objects and describes them, finding each by handle in the shared CGdiTable. The
// shared pointer found keeps the object alive while it is examined, even if another thread removes
// it meanwhile. GetObject fills a description and hands it to CopyOut, which answers the size for
// a null buffer, 0 for one too small, and otherwise copies the whole structure, never a part.
template <typename T>
int CopyOut(const T& value, int bytes, void* buffer)
{
    constexpr int kSize = static_cast<int>(sizeof(T));
    if (buffer == nullptr)
        return kSize;
    if (bytes < kSize)
        return 0;
    std::memcpy(buffer, &value, sizeof(T));
    return kSize;
}

} // namespace

bool DeleteObject(GdiHandle object)
{
    const auto found = CGdiTable::Get().Find(static_cast<std::uint64_t>(object));
    if (found == nullptr || found->type == ObjectType::Dc)
        return false;
    // A selected bitmap is still drawn into; it is deleted once no context holds it.
    if (const auto* bitmap = dynamic_cast<const CBitmapObject*>(found.get());
        bitmap != nullptr && bitmap->selectedInto != kNoDc)
        return false;
    if (found->isStock)
        return true;
    return CGdiTable::Get().Remove(static_cast<std::uint64_t>(object));
}

int GetObjectType(GdiHandle object)
{
    const auto found = CGdiTable::Get().Find(static_cast<std::uint64_t>(object));
    if (found == nullptr)
        return 0;
    // The object itself tells the two kinds of context apart, so a memory context answers 10 and
    // another 3.
    if (const auto* dc = dynamic_cast<const CDcObject*>(found.get()))
        return dc->isMemory ? ObjectType::MemoryDc : ObjectType::Dc;
    return found->type;
}

int GetObject(GdiHandle object, int bytes, void* buffer)
{
    if (const auto bitmap = FindGdiObject<CBitmapObject>(object))
    {
        CBitmapDescription description;
        description.width = bitmap->width;
        description.height = bitmap->height;
        description.widthBytes = bitmap->stride;
        description.bitsPixel = static_cast<std::uint16_t>(bitmap->bitsPerPixel);
        // The pixel address is given out only for an addressable bitmap; for others the field is
        // null.
        description.bits = bitmap->isAddressable ? bitmap->GetBits() : nullptr;
        return CopyOut(description, bytes, buffer);
    }
    if (const auto font = FindGdiObject<CFontObject>(object))
        return CopyOut(font->description, bytes, buffer);
    return 0;
}

} // namespace Platform
