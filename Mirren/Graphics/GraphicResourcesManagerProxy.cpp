// A skin's view of the process-wide graphic resources manager.
#include "Mirren/Graphics/GraphicResourcesManagerProxy.h"

#include "Mirren/Core/ScopedLock.h"
#include "Mirren/Graphics/SVGDocumentStore.h"
#include "Mirren/Graphics/SVGImage.h"
#include "Mirren/Graphics/SharedBitmapProxy.h"

#include <memory>

namespace Mirren::Graphics
{

namespace GraphicResourcesManagerProxy
{
namespace
{

// The target's reference in a proxy counted by this skin; null stays null.
ISharedBitmap* WrapTargetBitmap(ISharedBitmap* bitmap)
{
    if (bitmap == nullptr)
        return nullptr;
    return new CSharedBitmapProxy(bitmap);
}

} // namespace
} // namespace GraphicResourcesManagerProxy

CGraphicResourcesManagerProxy::CGraphicResourcesManagerProxy(IGraphicResourcesManager& target)
    : target(target)
{
}

CGraphicResourcesManagerProxy::~CGraphicResourcesManagerProxy()
{
    Purge(true);
}

void CGraphicResourcesManagerProxy::Lock()
{
    // A lookup that misses loads from target under this lock, and a purge reaches target's
    // caches under target's: taking target's first everywhere keeps two threads from holding
    // one each.
    target.Lock();
    CGraphicResourcesManagerBase::Lock();
}

void CGraphicResourcesManagerProxy::Unlock()
{
    CGraphicResourcesManagerBase::Unlock();
    target.Unlock();
}

ISharedBitmap* CGraphicResourcesManagerProxy::GetRescaledBitmap(const char* path, double scale,
                                                                bool fromBitmaps)
{
    return GraphicResourcesManagerProxy::WrapTargetBitmap(
        target.GetRescaledBitmap(path, scale, fromBitmaps));
}

void CGraphicResourcesManagerProxy::Purge(bool all)
{
    const Core::CScopedLock guard(this);
    PurgeOwnCaches(all);
    target.Purge(false);
}

void CGraphicResourcesManagerProxy::Trim()
{
    const Core::CScopedLock guard(this);
    TrimOwnCaches();
    target.Purge(false);
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadBitmap(const char* path, double scale)
{
    return GraphicResourcesManagerProxy::WrapTargetBitmap(target.GetBitmap(path, scale));
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadAlphaBitmap(const char* path, double scale)
{
    // In a proxy like the others: a clone of target's own bitmap would count target's cache as
    // a second holder, so that no idle purge here could ever give the mask back.
    return GraphicResourcesManagerProxy::WrapTargetBitmap(target.GetAlphaBitmap(path, scale));
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadImage(const char* path, double scale,
                                                        bool& hasAlpha)
{
    return GraphicResourcesManagerProxy::WrapTargetBitmap(target.GetImage(path, scale, &hasAlpha));
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadMaskedImage(const char* path,
                                                              const char* maskPath, double scale,
                                                              bool& maskMissing, bool& hasAlpha)
{
    // The target keeps a missing mask to itself; asking for the mask (a cached lookup there)
    // tells, so that this cache does not keep the unmasked image under the masked key either.
    const std::unique_ptr<ISharedBitmap> mask(target.GetImage(maskPath, scale, nullptr));
    maskMissing = !mask;
    return GraphicResourcesManagerProxy::WrapTargetBitmap(
        target.GetMaskedImage(path, maskPath, scale, &hasAlpha));
}

IConstSVGImage* CGraphicResourcesManagerProxy::LoadSVG(const char* path)
{
    // The process's document, parsed once for every skin (and perhaps before the first).
    return CreateStoredSVGImage(path);
}

} // namespace Mirren::Graphics
