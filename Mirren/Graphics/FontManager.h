// The process-wide pool of shared fonts: one window-system font per distinct description,
// counted by its holders; and the default font of the whole editor.
#pragma once

#include "Mirren/Graphics/FontDescription.h"
#include "Platform/GdiTypes.h"

#include <memory>

namespace Mirren::Graphics
{

class CSharedGdiHandle;

// Any thread may call Acquire and Release: they run under the manager's lock.
class CFontManager
{
public:
    CFontManager();
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;
    // Forgets its records; those still held are left to their holders.
    virtual ~CFontManager();

    // The font of the description, made on its first use; one more use of its record. The null
    // handle when the window system cannot make it (shared like any other).
    [[nodiscard]] virtual Platform::GdiHandle Acquire(const IFontDescription& description);
    // One use fewer; the last deletes the font. A description never acquired does nothing.
    virtual void Release(const IFontDescription& description);

    // How many distinct descriptions the manager holds fonts for.
    [[nodiscard]] int GetEntryCount() const;

    // The manager of the process, made on first use.
    [[nodiscard]] static CFontManager& GetInstance();

private:
    class CEntries;

    std::unique_ptr<CEntries> entries;
};

// The shared default font, made once from the system's message font at 96 DPI; never deleted by
// callers.
[[nodiscard]] IFont& GetDefaultFont();
[[nodiscard]] const IFontDescription& GetDefaultFontDescription();
// A new font of the system's message font as an unaware thread sees it; the caller deletes it.
[[nodiscard]] Platform::GdiHandle CreateSystemFontHandle();

} // namespace Mirren::Graphics
