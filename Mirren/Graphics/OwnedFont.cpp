// A font that owns its window-system font.
#include "Mirren/Graphics/OwnedFont.h"

#include "Mirren/Graphics/FontConversion.h"
#include "Platform/Gdi.h"

namespace Mirren::Graphics
{

// Keeps a font description together with a window-system font built from it on demand. A listener
// is attached to the description for the object's whole life, and GetHandle rebuilds the font when
// it is marked dirty.
CFont::CFont()
{
    description.changed.AddListener(listener);
}

// Copies the description only, so two objects never delete the same handle.
CFont::CFont(const CFont& other) : CFont(other.description) {}

CFont::CFont(const IFontDescription& source) : description(source)
{
    description.changed.AddListener(listener);
}

CFont::CFont(Platform::GdiHandle font) : CFont()
{
    SetHandle(font);
}

CFont::~CFont()
{
    DeleteHandle();
    description.changed.RemoveListener(listener);
}

void CFont::DeleteHandle()
{
    if (handle != Platform::kNoGdiObject)
        static_cast<void>(Platform::DeleteObject(handle));
    handle = Platform::kNoGdiObject;
}

double CFont::GetCharacterHeight(Platform::DcHandle dc) const
{
    return GetFontPixelSize(GetHandle(), dc);
}

IFont* CFont::Clone() const
{
    return new CFont(*this);
}

// Deletes the old font when rebuilding, so a handle obtained earlier must not be used after the
// description changes.
Platform::GdiHandle CFont::GetHandle() const
{
    if (!isDirty)
        return handle;
    if (handle != Platform::kNoGdiObject)
        static_cast<void>(Platform::DeleteObject(handle));
    handle = CreateFontFromDescription(description);
    isDirty = false;
    return handle;
}

Platform::GdiHandle CFont::GetHandle()
{
    return static_cast<const CFont*>(this)->GetHandle();
}

void CFont::Set(const CFont& other)
{
    description.CopyFrom(other.description);
}

void CFont::Set(const IFont& other)
{
    description.CopyFrom(other.GetDescription());
}

void CFont::SetHandle(Platform::GdiHandle font)
{
    DeleteHandle();
    handle = font;
    // If the description cannot be read it is reset, yet the handle is still kept and owned.
    if (font == Platform::kNoGdiObject || !GetFontDescription(font, description))
        description.Reset();
    // After the description: its notifications must not leave the new handle stale.
    isDirty = false;
}

Platform::GdiHandle CFont::Detach()
{
    // Fetched through GetHandle so that a pending rebuild happens first; the caller then has to
    // delete the font, as this object forgets it.
    const Platform::GdiHandle detached = GetHandle();
    handle = Platform::kNoGdiObject;
    isDirty = false;
    return detached;
}

} // namespace Mirren::Graphics
