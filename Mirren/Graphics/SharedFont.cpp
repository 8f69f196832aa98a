// A font shared through the font manager.
#include "Mirren/Graphics/SharedFont.h"

#include "Mirren/Graphics/FontConversion.h"
#include "Mirren/Graphics/FontManager.h"

namespace Mirren::Graphics
{

CSharedFont::CSharedFont(CFontManager* manager) : manager(manager)
{
    description.changed.AddListener(listener);
}

CSharedFont::CSharedFont(CFontManager* manager, const IFontDescription& source)
    : description(source), manager(manager)
{
    description.changed.AddListener(listener);
}

// Copies the description and the manager but not the handle. The copy registers its own listener
// and acquires its own font, so each object releases only what it acquired.
CSharedFont::CSharedFont(const CSharedFont& other) : CSharedFont(other.manager, other.description)
{
}

CSharedFont::~CSharedFont()
{
    GiveBack();
    description.changed.RemoveListener(listener);
}

// Releases under the description used for Acquire, since description may have changed by now. A
// null acquiredAs means nothing is held, which makes a repeated call harmless.
void CSharedFont::GiveBack() const
{
    if (acquiredAs == nullptr)
        return;
    manager->Release(*acquiredAs);
    acquiredAs.reset();
    handle = Platform::kNoGdiObject;
}

double CSharedFont::GetCharacterHeight(Platform::DcHandle dc) const
{
    return GetFontPixelSize(GetHandle(), dc);
}

IFont* CSharedFont::Clone() const
{
    return new CSharedFont(*this);
}

Platform::GdiHandle CSharedFont::GetHandle() const
{
    // Without a manager nothing is ever acquired, and the stored handle is returned as it is.
    if (!isDirty || manager == nullptr)
        return handle;
    // The old font goes back before the new one is acquired, so callers must not keep an earlier
    // handle across a change.
    GiveBack();
    handle = manager->Acquire(description);
    acquiredAs = std::make_unique<CFontDescription>(description);
    isDirty = false;
    return handle;
}

Platform::GdiHandle CSharedFont::GetHandle()
{
    // The cast selects the const overload; without it this method would call itself endlessly.
    return static_cast<const CSharedFont*>(this)->GetHandle();
}

void CSharedFont::Set(const IFont& other)
{
    description.CopyFrom(other.GetDescription());
}

void CSharedFont::Set(const IFontDescription& other)
{
    description.CopyFrom(other);
}

void CSharedFont::Set(const CSharedFont& other)
{
    description.CopyFrom(other.description);
}

} // namespace Mirren::Graphics
