// The caches of a graphic resources manager and the bytes their bitmaps take.
#include "Mirren/Graphics/GraphicResourceCaches.h"

#include "Mirren/Core/StringHash.h"
#include "Mirren/Graphics/Bitmap.h"

#include <cstring>

namespace Mirren::Graphics
{

namespace GraphicResourceCaches
{
namespace
{

// The hash combination of the key: h ^ (k + 0x9e3779b9 + (h << 6) + (h >> 2)).
constexpr std::uint64_t kHashCombineConstant = 0x9e3779b9ULL;

std::uint64_t HashScale(double scale)
{
    // -0 == +0: equal keys must hash alike.
    const double hashed = scale == 0.0 ? 0.0 : scale;
    unsigned char bytes[sizeof(double)];
    // The hash works on the stored bytes, in which the two zeros differ by their sign bit; hence
    // the normalised copy above.
    std::memcpy(bytes, &hashed, sizeof(bytes));
    std::uint64_t hash = Core::kFnv1a64OffsetBasis;
    for (const unsigned char byte : bytes)
        hash = Core::AddFnv1a64Byte(hash, byte);
    return hash;
}

// Deletes the cache's references that nobody else holds, with their bytes.
void PurgeIdleEntries(CGraphicResourceCaches::Map& map, std::int64_t& bytes)
{
    for (auto entry = map.begin(); entry != map.end();)
    {
        ISharedBitmap* const bitmap = entry->second.bitmap;
        // A share count of 1 is the cache's own reference. A null bitmap is a remembered failure
        // and is kept, so that the load is not tried again.
        if (bitmap == nullptr || bitmap->GetShareCount() != 1)
        {
            ++entry;
            continue;
        }
        // The size is read from the bitmap, so it has to be subtracted before the delete.
        bytes -= GetCachedBitmapBytes(bitmap);
        delete bitmap;
        // erase returns the next entry, which is why the loop header does not advance the
        // iterator.
        entry = map.erase(entry);
    }
}

void PurgeAllEntries(CGraphicResourceCaches::Map& map, std::int64_t& bytes)
{
    // The map holds plain pointers, so clearing it alone would leak the references. Null entries
    // are harmless to delete.
    for (auto& entry : map)
        delete entry.second.bitmap;
    map.clear();
    bytes = 0;
}

} // namespace
} // namespace GraphicResourceCaches

std::size_t CGraphicResourceKeyHash::operator()(const CGraphicResourceKey& key) const noexcept
{
    // Equal keys must give equal hashes, so this has to change together with CGraphicResourceKey's
    // operator==.
    const std::uint64_t h = Core::HashFnv1a64(key.path.c_str());
    const std::uint64_t k = GraphicResourceCaches::HashScale(key.scale);
    return static_cast<std::size_t>(
        h ^ (k + GraphicResourceCaches::kHashCombineConstant + (h << 6) + (h >> 2)));
}

std::size_t CGraphicResourceCaches::CPathHash::operator()(const std::string& path) const noexcept
{
    return static_cast<std::size_t>(Core::HashFnv1a64(path.c_str()));
}

std::int64_t GetCachedBitmapBytes(const ISharedBitmap* bitmap)
{
    if (bitmap == nullptr)
        return 0;
    const Core::C2DSize size = bitmap->GetSize();
    // The cast comes first so that the whole product is computed in 64 bits. Row padding is not
    // counted: 100 x 50 at 32 bits gives 20000, and 10 x 10 at one bit gives 100 / 8 = 12.
    return static_cast<std::int64_t>(size.width) * size.height * bitmap->GetBitsPerPixel() / 8;
}

const CCachedImage* CGraphicResourceCaches::Find(bool inBitmaps,
                                                 const CGraphicResourceKey& key) const
{
    const Map& map = inBitmaps ? bitmaps : images;
    const auto found = map.find(key);
    // A null result means that nothing was stored under the key; an entry whose bitmap is null
    // means that a load failed. The pointer refers into the map and is good only until that entry
    // is erased.
    return found != map.end() ? &found->second : nullptr;
}

void CGraphicResourceCaches::Store(bool inBitmaps, const CGraphicResourceKey& key,
                                   const ISharedBitmap* bitmap, bool hasAlpha)
{
    Map& map = inBitmaps ? bitmaps : images;
    // A new key starts with a null bitmap, so the subtraction and delete below do nothing for it.
    CCachedImage& entry = map[key];
    std::int64_t& bytes = inBitmaps ? bitmapBytes : imageBytes;
    // A key is stored once between purges; should it come again, the old reference goes.
    bytes -= GetCachedBitmapBytes(entry.bitmap);
    delete entry.bitmap;
    // The cache clones, so the caller keeps the reference it passed in.
    entry.bitmap = bitmap != nullptr ? bitmap->Clone() : nullptr;
    entry.hasAlpha = hasAlpha;
    bytes += GetCachedBitmapBytes(entry.bitmap);
}

SVGImageItem* CGraphicResourceCaches::FindSVG(const std::string& path) const
{
    const auto found = svgImages.find(path);
    // No reference is added here; a caller that hands the item on must call AddRef first.
    return found != svgImages.end() ? found->second : nullptr;
}

void CGraphicResourceCaches::StoreSVG(const std::string& path, SVGImageItem* item)
{
    SVGImageItem*& entry = svgImages[path];
    // The item replaced loses the cache's reference. The new item must not be null, since both
    // purges call through the stored pointers unchecked.
    if (entry != nullptr)
        entry->Release();
    entry = item;
}

void CGraphicResourceCaches::PurgeAll()
{
    GraphicResourceCaches::PurgeAllEntries(bitmaps, bitmapBytes);
    GraphicResourceCaches::PurgeAllEntries(images, imageBytes);
    for (auto& entry : svgImages)
        entry.second->Release();
    svgImages.clear();
}

void CGraphicResourceCaches::PurgeIdle()
{
    GraphicResourceCaches::PurgeIdleEntries(bitmaps, bitmapBytes);
    GraphicResourceCaches::PurgeIdleEntries(images, imageBytes);
    for (auto entry = svgImages.begin(); entry != svgImages.end();)
    {
        // Only the cache holds an item with a count of 1, so the Release below gives up its last
        // reference. SVG documents are not part of the held bytes.
        if (entry->second->GetRefCount() != 1)
        {
            ++entry;
            continue;
        }
        entry->second->Release();
        entry = svgImages.erase(entry);
    }
}

} // namespace Mirren::Graphics
