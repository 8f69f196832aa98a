// A skin's view of the process-wide graphic resources manager: it keeps its own references to
// the shared bitmaps and gives them back when the skin goes, so that the process-wide manager can
// free what no skin uses any more.
#pragma once

#include "Mirren/Graphics/GraphicResourcesManagerBase.h"

namespace Mirren::Graphics
{

// One per skin, used by the skin's thread. Bitmaps come from target, wrapped in proxies counted
// by this manager's caches; SVG documents are the process's, parsed once for every skin
// (SVGDocumentStore.h). Every operation takes target's lock before the proxy's own, the one order
// in which both are ever held.
class CGraphicResourcesManagerProxy final : public CGraphicResourcesManagerBase
{
public:
    // target (not owned) must outlive the proxy.
    explicit CGraphicResourcesManagerProxy(IGraphicResourcesManager& target);
    // Gives back every reference taken and lets target drop what became idle.
    ~CGraphicResourcesManagerProxy() override;

    // target's lock, then the proxy's.
    void Lock() override;
    void Unlock() override;

    // The result of target's, in a proxy of its own (not cached here).
    [[nodiscard]] ISharedBitmap* GetRescaledBitmap(const char* path, double scale,
                                                   bool fromBitmaps) override;
    // Purges this proxy's caches, then target's idle entries.
    void Purge(bool all) override;
    // Trims this proxy's caches, then purges target's idle entries.
    void Trim() override;

protected:
    [[nodiscard]] ISharedBitmap* LoadBitmap(const char* path, double scale) override;
    [[nodiscard]] ISharedBitmap* LoadAlphaBitmap(const char* path, double scale) override;
    [[nodiscard]] ISharedBitmap* LoadImage(const char* path, double scale,
                                           bool& hasAlpha) override;
    [[nodiscard]] ISharedBitmap* LoadMaskedImage(const char* path, const char* maskPath,
                                                 double scale, bool& maskMissing,
                                                 bool& hasAlpha) override;
    [[nodiscard]] IConstSVGImage* LoadSVG(const char* path) override;

private:
    IGraphicResourcesManager& target;
};

} // namespace Mirren::Graphics
