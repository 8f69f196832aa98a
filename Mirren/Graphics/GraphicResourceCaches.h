// The caches of a graphic resources manager: bitmaps by path and scale (one-bit copies and alpha
// masks; images with their has-alpha flag), parsed SVG documents by path, and the bytes the
// bitmaps take. Inside the managers only; the owner's lock guards every call.
#pragma once

#include "Mirren/Core/RefCountItem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace Mirren::Graphics
{

class IConstSVGImage;
class ISharedBitmap;

// A path (byte for byte) and a scale; scales equal as doubles are the same key.
struct CGraphicResourceKey
{
    std::string path;
    double scale = 1.0;

    [[nodiscard]] bool operator==(const CGraphicResourceKey& other) const noexcept
    {
        return scale == other.scale && path == other.path;
    }
};

// FNV-1a of the path's bytes combined with FNV-1a of the scale's eight bytes in memory order
// (both zeros hashed as +0, since they are equal keys).
struct CGraphicResourceKeyHash
{
    [[nodiscard]] std::size_t operator()(const CGraphicResourceKey& key) const noexcept;
};

// A cached bitmap: a reference of the cache's own, or null for a load that failed.
struct CCachedImage
{
    ISharedBitmap* bitmap = nullptr;
    bool hasAlpha = false;
};

using SVGImageItem = Core::IRefCountItem<IConstSVGImage&>;

// Values are references owned by the caches.
class CGraphicResourceCaches
{
public:
    using Map = std::unordered_map<CGraphicResourceKey, CCachedImage, CGraphicResourceKeyHash>;

    CGraphicResourceCaches() = default;
    CGraphicResourceCaches(const CGraphicResourceCaches&) = delete;
    CGraphicResourceCaches& operator=(const CGraphicResourceCaches&) = delete;
    ~CGraphicResourceCaches() { PurgeAll(); }

    // The entry of key in bitmaps or images; null when there is none.
    [[nodiscard]] const CCachedImage* Find(bool inBitmaps, const CGraphicResourceKey& key) const;
    // Stores a clone of bitmap (or null, a remembered failure) under key, counting its bytes.
    void Store(bool inBitmaps, const CGraphicResourceKey& key, const ISharedBitmap* bitmap,
               bool hasAlpha);

    [[nodiscard]] SVGImageItem* FindSVG(const std::string& path) const;
    // Keeps item (the caches take the caller's reference).
    void StoreSVG(const std::string& path, SVGImageItem* item);

    // Every entry goes, remembered failures included.
    void PurgeAll();
    // The entries only the caches hold go; remembered failures stay.
    void PurgeIdle();
    [[nodiscard]] std::int64_t GetHeldBytes() const { return bitmapBytes + imageBytes; }

private:
    Map bitmaps;
    Map images;
    struct CPathHash
    {
        [[nodiscard]] std::size_t operator()(const std::string& path) const noexcept;
    };

    std::unordered_map<std::string, SVGImageItem*, CPathHash> svgImages;
    std::int64_t imageBytes = 0;
    std::int64_t bitmapBytes = 0;
};

// Bytes of a bitmap's pixels: width x height x bits per pixel / 8; 0 for null.
[[nodiscard]] std::int64_t GetCachedBitmapBytes(const ISharedBitmap* bitmap);

} // namespace Mirren::Graphics
