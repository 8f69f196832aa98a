// The cached lookups, purging, trimming and image resources of the graphic resources managers.
#include "Mirren/Graphics/GraphicResourcesManagerBase.h"

#include "Mirren/Core/ScopedLock.h"
#include "Mirren/Graphics/Bitmap.h"
#include "Mirren/Graphics/BitmapOperations.h"
#include "Mirren/Graphics/GraphicResourceCaches.h"
#include "Mirren/Graphics/SVGImage.h"
#include "Mirren/Graphics/SharedBitmapResource.h"
#include "Mirren/Graphics/SharedSVGResource.h"

#include <cmath>
#include <cstring>
#include <string>

namespace Mirren::Graphics
{

namespace GraphicResourcesManagerBase
{
namespace
{

// Key suffixes: the alpha masks share the one-bit cache with the one-bit copies, and masked
// images the image cache with the plain images. '<' and '>' cannot appear in a file name, so no
// real path reads as a masked image's key.
constexpr const char* kAlphaKeySuffix = ":alpha";
constexpr const char* kMaskKeySeparator = "<+>";
// Compared with case, so a path ending in ".SVG" goes through the ordinary image loading.
constexpr const char* kSVGExtension = ".svg";
// Resources load their bitmaps at this scale, and GetRescaledBitmap makes the other scales from
// that entry.
constexpr double kBaseScale = 1.0;

bool IsEmpty(const char* text)
{
    return text == nullptr || *text == 0;
}

// A request the caches cannot key: no path, or a scale that no key could ever match again.
bool IsUnusableRequest(const char* path, double scale)
{
    // NaN is not equal even to itself, so each such request would load again and add one more
    // entry. Zero and negative scales do pass.
    return IsEmpty(path) || !std::isfinite(scale);
}

// A new reference to the entry's bitmap (null for a remembered failure), with its flag.
CCachedImage CloneCachedImage(const CCachedImage& entry)
{
    return {entry.bitmap != nullptr ? entry.bitmap->Clone() : nullptr, entry.hasAlpha};
}

std::string MaskedImageKey(const char* path, const char* maskPath)
{
    // "a.png" with "m.png" gives "a.png<+>m.png". Both arguments must be non-null, so callers
    // check them first.
    return std::string(path) + kMaskKeySeparator + maskPath;
}

} // namespace
} // namespace GraphicResourcesManagerBase

bool IsSVGResourcePath(const char* path)
{
    if (path == nullptr)
        return false;
    // Only what follows the last dot counts: "logo.svg.png" is not an SVG path. A joined key such
    // as "a.png<+>m.svg" does pass, so a caller that may be given one has to look for the
    // separator itself.
    const char* const dot = std::strrchr(path, '.');
    return dot != nullptr && std::strcmp(dot, GraphicResourcesManagerBase::kSVGExtension) == 0;
}

CGraphicResourcesManagerBase::CGraphicResourcesManagerBase()
    : caches(std::make_unique<CGraphicResourceCaches>())
{
}

// Defined here, where CGraphicResourceCaches is a complete type, as the unique_ptr needs in order
// to delete it. Its destructor gives up the cached references.
CGraphicResourcesManagerBase::~CGraphicResourcesManagerBase() = default;

ISharedBitmap* CGraphicResourcesManagerBase::GetOneBitOrAlphaBitmap(const char* path,
                                                                    double scale, bool isAlpha)
{
    if (GraphicResourcesManagerBase::IsUnusableRequest(path, scale))
        return nullptr;
    // The lock is held through the load, so a second thread asking for the same key waits and then
    // finds the entry. Loaders call back into GetImage on the same thread, so the lock has to
    // allow nested entry.
    const Core::CScopedLock guard(this);
    // The suffix keeps the mask of "a.png" apart, as "a.png:alpha", from its one-bit copy in the
    // same map.
    const CGraphicResourceKey key{
        isAlpha ? std::string(path) + GraphicResourcesManagerBase::kAlphaKeySuffix : path, scale};
    // A remembered failure is found here too and gives null without another load.
    if (const CCachedImage* const found = caches->Find(true, key))
        return GraphicResourcesManagerBase::CloneCachedImage(*found).bitmap;
    ISharedBitmap* const loaded = isAlpha ? LoadAlphaBitmap(path, scale) : LoadBitmap(path, scale);
    // Store takes its own clone, so the loaded reference goes to the caller. A null is stored as
    // well, which is how a failure is remembered.
    caches->Store(true, key, loaded, false);
    return loaded;
}

ISharedBitmap* CGraphicResourcesManagerBase::GetBitmap(const char* path, double scale)
{
    return GetOneBitOrAlphaBitmap(path, scale, false);
}

ISharedBitmap* CGraphicResourcesManagerBase::GetAlphaBitmap(const char* path, double scale)
{
    return GetOneBitOrAlphaBitmap(path, scale, true);
}

ISharedBitmap* CGraphicResourcesManagerBase::GetImage(const char* path, double scale,
                                                      bool* hasAlpha)
{
    // Set before any return, so that the caller never reads an old value after a failure.
    if (hasAlpha != nullptr)
        *hasAlpha = false;
    if (GraphicResourcesManagerBase::IsUnusableRequest(path, scale))
        return nullptr;
    const Core::CScopedLock guard(this);
    const CGraphicResourceKey key{path, scale};
    CCachedImage result;
    if (const CCachedImage* const found = caches->Find(false, key))
        result = GraphicResourcesManagerBase::CloneCachedImage(*found);
    else
    {
        // For another scale LoadImage may call GetImage again at scale 1, which leaves a scale-1
        // entry behind as well. That inner call loads the file itself, so the recursion ends
        // there.
        result.bitmap = LoadImage(path, scale, result.hasAlpha);
        caches->Store(false, key, result.bitmap, result.hasAlpha);
    }
    if (result.bitmap != nullptr && hasAlpha != nullptr)
        *hasAlpha = result.hasAlpha;
    return result.bitmap;
}

ISharedBitmap* CGraphicResourcesManagerBase::GetMaskedImage(const char* path, const char* maskPath,
                                                            double scale, bool* hasAlpha)
{
    // Without a mask the plain image's own entry is used, so no second copy is kept under a joined
    // key.
    if (GraphicResourcesManagerBase::IsEmpty(maskPath))
        return GetImage(path, scale, hasAlpha);
    if (GraphicResourcesManagerBase::IsUnusableRequest(path, scale))
        return nullptr;
    const Core::CScopedLock guard(this);
    const CGraphicResourceKey key{GraphicResourcesManagerBase::MaskedImageKey(path, maskPath),
                                  scale};
    CCachedImage result;
    if (const CCachedImage* const found = caches->Find(false, key))
        result = GraphicResourcesManagerBase::CloneCachedImage(*found);
    else
    {
        bool maskMissing = false;
        // An image that cannot be read gives null with maskMissing still false, so that failure is
        // remembered under the joined key. Only a missing mask goes unstored.
        result.bitmap = LoadMaskedImage(path, maskPath, scale, maskMissing, result.hasAlpha);
        // Without its mask the image is not what the key names: the next request tries again.
        if (!maskMissing)
            caches->Store(false, key, result.bitmap, result.hasAlpha);
    }
    if (result.bitmap != nullptr && hasAlpha != nullptr)
        *hasAlpha = result.hasAlpha;
    return result.bitmap;
}

ISharedBitmap* CGraphicResourcesManagerBase::GetRescaledBitmap(const char* path, double scale,
                                                               bool fromBitmaps)
{
    if (GraphicResourcesManagerBase::IsUnusableRequest(path, scale))
        return nullptr;
    const Core::CScopedLock guard(this);
    // An SVG is rendered afresh at the wanted scale instead of having its pixels stretched. A
    // masked image's key may also end in ".svg" but names a combined bitmap and no file, so it
    // goes on to the scaling below.
    if (!fromBitmaps && IsSVGResourcePath(path) &&
        std::strstr(path, GraphicResourcesManagerBase::kMaskKeySeparator) == nullptr)
        return GetImage(path, scale, nullptr);
    // The path is used as a key just as it was stored, so for a masked image it has to be the
    // joined key.
    const CGraphicResourceKey key{path, scale};
    const CCachedImage* const found = caches->Find(fromBitmaps, key);
    // At scale 1 the entry would be its own source, so the search ends here even when nothing was
    // found. A remembered failure gives null.
    if (found != nullptr || scale == GraphicResourcesManagerBase::kBaseScale)
        return found != nullptr && found->bitmap != nullptr ? found->bitmap->Clone() : nullptr;
    const CCachedImage* const base =
        caches->Find(fromBitmaps, {path, GraphicResourcesManagerBase::kBaseScale});
    // Nothing to scale is not a failure of the key: a later load at scale 1 makes it possible.
    if (base == nullptr || base->bitmap == nullptr)
        return nullptr;
    // Scaling does not examine the pixels again; the copy takes over the flag of its source.
    const bool hasAlpha = base->hasAlpha;
    ISharedBitmap* const rescaled = CreateScaledBitmap(*base->bitmap, scale);
    // A first request at 1.5 scales the base and stores the result, and the next one finds it
    // above. Each further scale adds an entry that stays until a purge.
    caches->Store(fromBitmaps, key, rescaled, hasAlpha);
    return rescaled;
}

void CGraphicResourcesManagerBase::PurgeOwnCaches(bool all)
{
    const Core::CScopedLock guard(this);
    if (all)
        caches->PurgeAll();
    else
        caches->PurgeIdle();
}

void CGraphicResourcesManagerBase::TrimOwnCaches()
{
    const Core::CScopedLock guard(this);
    // Holding exactly the limit drops nothing. Bitmaps still in use stay, so the total may remain
    // above the limit: with a limit of 1000 and 1200 held, 1100 of it in use, 1100 remain. Idle
    // SVG documents go too, though they are not counted.
    if (memoryLimit < caches->GetHeldBytes())
        caches->PurgeIdle();
}

void CGraphicResourcesManagerBase::Purge(bool all)
{
    PurgeOwnCaches(all);
}

void CGraphicResourcesManagerBase::Trim()
{
    TrimOwnCaches();
}

void CGraphicResourcesManagerBase::SetMemoryLimit(std::int64_t bytes)
{
    const Core::CScopedLock guard(this);
    // Nothing is dropped here; the new limit takes effect at the next Trim.
    memoryLimit = bytes;
}

Core::IRefCountItem<IConstSVGImage&>* CGraphicResourcesManagerBase::GetSVGImage(const char* path)
{
    if (GraphicResourcesManagerBase::IsEmpty(path))
        return nullptr;
    const Core::CScopedLock guard(this);
    if (SVGImageItem* const found = caches->FindSVG(path))
    {
        // FindSVG lends the cache's pointer, so the caller's reference is added while the lock
        // still keeps a purge from releasing the item.
        found->AddRef();
        return found;
    }
    IConstSVGImage* const image = LoadSVG(path);
    // Unlike a bitmap, a failed SVG is not remembered, so the next request tries to load it again.
    if (image == nullptr)
        return nullptr;
    // Counted atomically: resources holding a reference may be released on any thread while
    // another takes one here under the lock.
    SVGImageItem* const item = Core::MTRefCountItem<IConstSVGImage&>::Create(image);
    caches->StoreSVG(path, item);
    // The reference from Create went to the cache in StoreSVG; this one is the caller's. PurgeIdle
    // therefore leaves the item alone until the caller releases it.
    item->AddRef();
    return item;
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateResourceOver(ISharedBitmap* bitmap,
                                                                       const char* resourcePath,
                                                                       double scale,
                                                                       bool hasAlpha,
                                                                       bool fromBitmaps)
{
    // A failed load arrives as null, so the callers can pass a getter's result straight in.
    if (bitmap == nullptr)
        return nullptr;
    CSharedBitmapResource::CSettings settings;
    settings.drawScale = scale;
    // The path and fromBitmaps are the terms in which GetRescaledBitmap looks up a scale-1 entry,
    // so they must name the entry that the bitmap came from.
    settings.hasAlpha = hasAlpha;
    settings.fromBitmaps = fromBitmaps;
    settings.manager = this;
    return new CSharedBitmapResource(bitmap, resourcePath, settings);
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateBitmapResource(const char* path,
                                                                         double scale)
{
    const Core::CScopedLock guard(this);
    // The bitmap is loaded at scale 1 whatever scale is asked for; the scale only becomes the
    // resource's draw scale. This also puts the scale-1 entry in place that GetRescaledBitmap
    // starts from.
    return CreateResourceOver(GetBitmap(path, GraphicResourcesManagerBase::kBaseScale), path,
                              scale, false, true);
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateAlphaBitmapResource(const char* path,
                                                                              double scale)
{
    const Core::CScopedLock guard(this);
    return CreateResourceOver(GetAlphaBitmap(path, GraphicResourcesManagerBase::kBaseScale), path,
                              scale, false, true);
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateImageResource(const char* path,
                                                                        double scale)
{
    const Core::CScopedLock guard(this);
    // A null path is not an SVG path and goes on to GetImage, which returns null for it, so no
    // resource is made.
    if (IsSVGResourcePath(path))
    {
        SVGImageItem* const item = GetSVGImage(path);
        // The reference taken by GetSVGImage is handed to the resource and is not released here.
        return item != nullptr ? new CSharedSVGResource(item, scale, this, path) : nullptr;
    }
    bool hasAlpha = false;
    ISharedBitmap* const image = GetImage(path, GraphicResourcesManagerBase::kBaseScale, &hasAlpha);
    return CreateResourceOver(image, path, scale, hasAlpha, false);
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateMaskedImageResource(const char* path,
                                                                              const char* maskPath,
                                                                              double scale)
{
    if (GraphicResourcesManagerBase::IsEmpty(maskPath))
        return CreateImageResource(path, scale);
    const Core::CScopedLock guard(this);
    bool hasAlpha = false;
    ISharedBitmap* const image =
        GetMaskedImage(path, maskPath, GraphicResourcesManagerBase::kBaseScale, &hasAlpha);
    // This has to come before the key is built: a null path gives a null image, and a std::string
    // cannot be made from a null pointer.
    if (image == nullptr)
        return nullptr;
    const std::string key = GraphicResourcesManagerBase::MaskedImageKey(path, maskPath);
    // The resource gets the joined key as its path, so that a rescale finds the masked entry and
    // not the plain image.
    return CreateResourceOver(image, key.c_str(), scale, hasAlpha, false);
}

} // namespace Mirren::Graphics
