// A font that owns its window-system font, made again lazily after any change of its
// description. (Font.h holds the font interfaces.)
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Graphics/FontDescription.h"
#include "Platform/GdiTypes.h"

namespace Mirren::Graphics
{

// Not synchronised: one thread at a time. Deletes its handle when destroyed.
class CFont : public virtual IFont
{
public:
    CFont();
    // The description is copied; the new font has no handle yet.
    CFont(const CFont& other);
    explicit CFont(const IFontDescription& description);
    // Takes ownership of font; the description is read from it.
    explicit CFont(Platform::GdiHandle font);
    CFont& operator=(const CFont&) = delete;
    ~CFont() override;

    [[nodiscard]] const IFontDescription& GetDescription() const override { return description; }
    [[nodiscard]] IFontDescription& GetDescription() override { return description; }
    [[nodiscard]] double GetCharacterHeight(Platform::DcHandle dc) const override;
    [[nodiscard]] IFont* Clone() const override;
    [[nodiscard]] Platform::GdiHandle GetHandle() const override;
    [[nodiscard]] Platform::GdiHandle GetHandle() override;

    virtual void Set(const CFont& other);
    virtual void Set(const IFont& other);
    // Deletes the current handle and takes ownership of font, filling the description from it (or
    // resetting it for the null handle); the font is then clean.
    virtual void SetHandle(Platform::GdiHandle font);
    // Hands the (made if needed) handle to the caller, who deletes it; the font is left without
    // one until its description changes.
    [[nodiscard]] virtual Platform::GdiHandle Detach();

private:
    void MarkDirty() { isDirty = true; }
    void DeleteHandle();

    // Made when asked for; caches of a const font.
    mutable Platform::GdiHandle handle = Platform::kNoGdiObject;
    mutable bool isDirty = true;
    Core::TCommand<CFont> listener{this, &CFont::MarkDirty};
    CFontDescription description;
};

} // namespace Mirren::Graphics
