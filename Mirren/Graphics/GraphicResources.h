// Images that skins name by file, loaded once per path and scale and shared by every widget that
// shows them: plain images, masked images, one-bit copies and alpha masks for hit tests, and the
// image resources that draw them.
#pragma once

#include "Mirren/Core/Lock.h"

#include <cstdint>

namespace Mirren::Graphics
{

class ISharedBitmap;
class ISharedImageResource;

// Paths are UTF-8 and compared byte for byte (case matters). Every bitmap or resource returned is
// a new reference owned by the caller, or null: for a null or empty path, a file that cannot be
// read, or an image of zero size. A failed load is remembered under its path and scale until
// Purge (true). Any thread; a manager is destroyed through ILock's destructor.
class IGraphicResourcesManager : public virtual Core::ILock
{
public:
    // A one-bit copy of the image.
    [[nodiscard]] virtual ISharedBitmap* GetBitmap(const char* path, double scale) = 0;
    // An eight-bit grey mask of the image's alpha; null for an image without transparent pixels.
    [[nodiscard]] virtual ISharedBitmap* GetAlphaBitmap(const char* path, double scale) = 0;
    // The image at that scale. hasAlpha (may be null) is set to false first, then to whether the
    // image has pixels that are not fully opaque.
    [[nodiscard]] virtual ISharedBitmap* GetImage(const char* path, double scale,
                                                  bool* hasAlpha) = 0;
    // The image with the grey of the mask file as its alpha; GetImage for a null or empty mask
    // path. When the mask cannot be read, the image unmasked, remembered for nothing, so that
    // the next request tries the mask again.
    [[nodiscard]] virtual ISharedBitmap* GetMaskedImage(const char* path, const char* maskPath,
                                                        double scale, bool* hasAlpha) = 0;
    // Resources drawn at scale times their pixels, over GetBitmap, GetAlphaBitmap, GetImage (an
    // SVG drawn as vectors for a lower-case ".svg" path) and GetMaskedImage.
    [[nodiscard]] virtual ISharedImageResource* CreateBitmapResource(const char* path,
                                                                     double scale) = 0;
    [[nodiscard]] virtual ISharedImageResource* CreateAlphaBitmapResource(const char* path,
                                                                          double scale) = 0;
    [[nodiscard]] virtual ISharedImageResource* CreateImageResource(const char* path,
                                                                    double scale) = 0;
    [[nodiscard]] virtual ISharedImageResource* CreateMaskedImageResource(const char* path,
                                                                          const char* maskPath,
                                                                          double scale) = 0;
    // The bitmap of the path at another scale, made from its scale-1 entry in the one-bit cache
    // (fromBitmaps) or the image cache and kept; an SVG image is rendered at that scale. Null
    // when there is no scale-1 entry.
    [[nodiscard]] virtual ISharedBitmap* GetRescaledBitmap(const char* path, double scale,
                                                           bool fromBitmaps) = 0;
    // all: drops every entry, remembered failures included. Otherwise drops the entries only the
    // cache holds; remembered failures stay.
    virtual void Purge(bool all) = 0;
    // Drops every entry only the cache holds once the cached bitmaps take more than the limit.
    virtual void Trim() = 0;
    // The limit of Trim, in bytes; 0 until set.
    virtual void SetMemoryLimit(std::int64_t bytes) = 0;
};

} // namespace Mirren::Graphics
