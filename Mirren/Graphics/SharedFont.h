// A font whose window-system font comes from the font manager, shared with every other shared
// font of an equal description.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Graphics/FontDescription.h"
#include "Platform/GdiTypes.h"

#include <memory>

namespace Mirren::Graphics
{

class CFontManager;

// Holds one use of the manager's record while it has a handle, and gives it back (under the
// description it was acquired with) when its description changed and a handle is asked for, or
// when destroyed. The manager must outlive it. Not synchronised: one thread at a time.
class CSharedFont : public virtual IFont
{
public:
    explicit CSharedFont(CFontManager* manager);
    CSharedFont(CFontManager* manager, const IFontDescription& description);
    CSharedFont(const CSharedFont& other);
    CSharedFont& operator=(const CSharedFont&) = delete;
    ~CSharedFont() override;

    [[nodiscard]] const IFontDescription& GetDescription() const override { return description; }
    [[nodiscard]] IFontDescription& GetDescription() override { return description; }
    [[nodiscard]] double GetCharacterHeight(Platform::DcHandle dc) const override;
    [[nodiscard]] IFont* Clone() const override;
    [[nodiscard]] Platform::GdiHandle GetHandle() const override;
    [[nodiscard]] Platform::GdiHandle GetHandle() override;

    virtual void Set(const IFont& other);
    virtual void Set(const IFontDescription& other);
    virtual void Set(const CSharedFont& other);

private:
    void MarkDirty() { isDirty = true; }
    void GiveBack() const;

    CFontDescription description;
    CFontManager* manager;
    // The handle and the description it was acquired under; caches of a const font.
    mutable Platform::GdiHandle handle = Platform::kNoGdiObject;
    mutable std::unique_ptr<CFontDescription> acquiredAs;
    mutable bool isDirty = true;
    Core::TCommand<CSharedFont> listener{this, &CSharedFont::MarkDirty};
};

} // namespace Mirren::Graphics
