// What the process-wide graphic resources manager and each skin's proxy of it share: the cached
// lookups, purging and trimming, and the image resources; they differ in how a missing entry is
// loaded.
#pragma once

#include "Mirren/Core/RefCountItem.h"
#include "Mirren/Graphics/GraphicResources.h"
#include "Mirren/System/CriticalSection.h"

#include <cstdint>
#include <memory>

namespace Mirren::Graphics
{

class CGraphicResourceCaches;
class IConstSVGImage;

// Every operation runs under the manager's recursive lock, so that operations and loaders may
// call each other; any thread.
class CGraphicResourcesManagerBase : public virtual IGraphicResourcesManager
{
public:
    CGraphicResourcesManagerBase(const CGraphicResourcesManagerBase&) = delete;
    CGraphicResourcesManagerBase& operator=(const CGraphicResourcesManagerBase&) = delete;
    // Frees every cached reference; the derived managers purge first.
    ~CGraphicResourcesManagerBase() override;

    // Every operation takes the manager through these, so that a derived manager can put
    // another lock before this one.
    void Lock() override { lock.Lock(); }
    void Unlock() override { lock.Unlock(); }

    [[nodiscard]] ISharedBitmap* GetBitmap(const char* path, double scale) override;
    [[nodiscard]] ISharedBitmap* GetAlphaBitmap(const char* path, double scale) override;
    [[nodiscard]] ISharedBitmap* GetImage(const char* path, double scale,
                                          bool* hasAlpha) override;
    [[nodiscard]] ISharedBitmap* GetMaskedImage(const char* path, const char* maskPath,
                                                double scale, bool* hasAlpha) override;
    [[nodiscard]] ISharedImageResource* CreateBitmapResource(const char* path,
                                                             double scale) override;
    [[nodiscard]] ISharedImageResource* CreateAlphaBitmapResource(const char* path,
                                                                  double scale) override;
    [[nodiscard]] ISharedImageResource* CreateImageResource(const char* path,
                                                            double scale) override;
    [[nodiscard]] ISharedImageResource* CreateMaskedImageResource(const char* path,
                                                                  const char* maskPath,
                                                                  double scale) override;
    [[nodiscard]] ISharedBitmap* GetRescaledBitmap(const char* path, double scale,
                                                   bool fromBitmaps) override;
    void Purge(bool all) override;
    void Trim() override;
    void SetMemoryLimit(std::int64_t bytes) override;

    // A new reference to the parsed SVG file, owned by the caller (Release); null when it cannot
    // be parsed. Parsed once per manager.
    [[nodiscard]] Core::IRefCountItem<IConstSVGImage&>* GetSVGImage(const char* path);

protected:
    CGraphicResourcesManagerBase();

    // The loaders, called under the lock for an entry not yet cached; each returns a new
    // reference owned by the caller, or null.
    [[nodiscard]] virtual ISharedBitmap* LoadBitmap(const char* path, double scale) = 0;
    [[nodiscard]] virtual ISharedBitmap* LoadAlphaBitmap(const char* path, double scale) = 0;
    [[nodiscard]] virtual ISharedBitmap* LoadImage(const char* path, double scale,
                                                   bool& hasAlpha) = 0;
    // maskMissing: the mask could not be read and the result is the unmasked image.
    [[nodiscard]] virtual ISharedBitmap* LoadMaskedImage(const char* path, const char* maskPath,
                                                         double scale, bool& maskMissing,
                                                         bool& hasAlpha) = 0;
    [[nodiscard]] virtual IConstSVGImage* LoadSVG(const char* path) = 0;

    // Purge and Trim of this manager's own caches.
    void PurgeOwnCaches(bool all);
    void TrimOwnCaches();

private:
    // The cached lookup of GetBitmap (isAlpha false) and GetAlphaBitmap.
    [[nodiscard]] ISharedBitmap* GetOneBitOrAlphaBitmap(const char* path, double scale,
                                                        bool isAlpha);
    [[nodiscard]] ISharedImageResource* CreateResourceOver(ISharedBitmap* bitmap,
                                                           const char* resourcePath,
                                                           double scale, bool hasAlpha,
                                                           bool fromBitmaps);

    System::CCriticalSection lock;
    const std::unique_ptr<CGraphicResourceCaches> caches;
    std::int64_t memoryLimit = 0;
};

// Whether the path ends in the lower-case extension ".svg" (".SVG" is taken for a raster file).
[[nodiscard]] bool IsSVGResourcePath(const char* path);

} // namespace Mirren::Graphics
