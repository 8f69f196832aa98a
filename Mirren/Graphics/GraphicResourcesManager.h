// The process-wide graphic resources manager: loads image files once per path and scale for
// every skin of the process.
#pragma once

#include "Mirren/Graphics/GraphicResourcesManagerBase.h"

namespace Mirren::Graphics
{

// Held by the GUI resources manager from first use to process exit; any thread.
class CGraphicResourcesManager : public CGraphicResourcesManagerBase
{
public:
    CGraphicResourcesManager() = default;
    // Drops every entry first.
    ~CGraphicResourcesManager() override;

protected:
    [[nodiscard]] ISharedBitmap* LoadBitmap(const char* path, double scale) override;
    [[nodiscard]] ISharedBitmap* LoadAlphaBitmap(const char* path, double scale) override;
    [[nodiscard]] ISharedBitmap* LoadImage(const char* path, double scale,
                                           bool& hasAlpha) override;
    [[nodiscard]] ISharedBitmap* LoadMaskedImage(const char* path, const char* maskPath,
                                                 double scale, bool& maskMissing,
                                                 bool& hasAlpha) override;
    [[nodiscard]] IConstSVGImage* LoadSVG(const char* path) override;
};

} // namespace Mirren::Graphics
