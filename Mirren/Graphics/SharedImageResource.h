// An image that skins name by file and many widgets show: a drawer over a cached bitmap or vector
// image, with its size, sharp bitmaps for a display's device scale and the queries drawing needs.
#pragma once

#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/2DGraphics.h"

namespace Mirren::Graphics
{

class ISharedBitmap;

// Handed out by the graphic resources, owned by the caller and deleted through I2DDrawer's
// destructor. One thread at a time (the painting thread).
class ISharedImageResource : public virtual I2DDrawer
{
public:
    // The size the image is drawn at, in user units.
    [[nodiscard]] virtual Core::C2DSize GetSize() const = 0;
    // A new bitmap of the image for a surface of that device scale, owned by the caller; null
    // when none can be made.
    [[nodiscard]] virtual ISharedBitmap* GetBitmapForScale(double deviceScale) = 0;
    // Whether some pixels of the image are not fully opaque.
    [[nodiscard]] virtual bool HasTransparency() = 0;
    // Edge pixels are extended when the image is sampled, instead of fading out.
    virtual void SetPadEdges(bool padEdges) = 0;
    // Names the shared image behind the resource: two resources over the same cached image
    // answer the same pointer. Not for dereferencing by the caller.
    [[nodiscard]] virtual const void* GetNativeImage() const = 0;
};

} // namespace Mirren::Graphics
