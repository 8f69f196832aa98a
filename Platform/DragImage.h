// The drag-image helper: the object through which a drag source hands the picture shown under the
// pointer and drop targets report the drag's progress. Nothing is shown here; the helper keeps
// the last picture it was given so that the headless desktop's tests can look at it.
#pragma once

#include "Platform/GdiTypes.h"
#include "Platform/RefObject.h"
#include "Platform/Types.h"

#include <cstdint>
#include <vector>

namespace Platform
{

class IDataObject;

// The class of the helper, and how CoCreateInstance is asked to make it.
inline constexpr CInterfaceId kDragDropHelperClassId{0x4657278A, 0x411B, 0x11D2,
    {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
inline constexpr std::uint32_t kInProcessServer = 1;

// The picture of a drag: its size, where the pointer lies in it, the bitmap and the colour that
// stands for transparent pixels.
struct CDragImage
{
    CSize size;
    CPoint offset;
    GdiHandle bitmap = kNoGdiObject;
    std::uint32_t colorKey = 0;
};

// What a drag source gives the helper.
class IDragSourceHelper : public IRefObject
{
public:
    static constexpr CInterfaceId kId{0xDE5BF786, 0x477A, 0x11D2,
        {0x83, 0x9D, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};

    // The picture is copied at once: the caller keeps its bitmap and may delete it on return.
    // Hr::InvalidArgument for a null image.
    virtual HResult InitializeFromBitmap(const CDragImage* image, IDataObject* data) = 0;
    // A picture of the window is asked for, with the pointer at point (null: its centre).
    virtual HResult InitializeFromWindow(WindowHandle window, const CPoint* point,
        IDataObject* data) = 0;

protected:
    ~IDragSourceHelper() override {}
};

class IDragSourceHelper2 : public IDragSourceHelper
{
public:
    static constexpr CInterfaceId kId{0x83E07D0D, 0x0C5F, 0x4163,
        {0xBF, 0x1A, 0x60, 0xB2, 0x74, 0x05, 0x1E, 0x40}};

    virtual HResult SetFlags(std::uint32_t flags) = 0;

protected:
    ~IDragSourceHelper2() override {}
};

// What a drop target tells the helper, call for call with its own drop-target calls.
class IDropTargetHelper : public IRefObject
{
public:
    static constexpr CInterfaceId kId{0x4657278B, 0x411B, 0x11D2,
        {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};

    virtual HResult DragEnter(WindowHandle target, IDataObject* data, const CPoint* point,
        std::uint32_t effect) = 0;
    virtual HResult DragLeave() = 0;
    virtual HResult DragOver(const CPoint* point, std::uint32_t effect) = 0;
    virtual HResult Drop(IDataObject* data, const CPoint* point, std::uint32_t effect) = 0;
    virtual HResult Show(bool isShown) = 0;

protected:
    ~IDropTargetHelper() override {}
};

// Makes an object of the class, seen as the interface id, with one reference for the caller.
// The drag-image helper is the one class known: any other is Hr::ClassNotRegistered, and an
// outer object Hr::NoInterface (aggregation is not offered).
HResult CoCreateInstance(const CInterfaceId& classId, IRefObject* outer, std::uint32_t context,
    const CInterfaceId& id, void** object);

// The last picture a helper was given, as the headless desktop hands it to tests.
struct CKeptDragImage
{
    CSize size;
    CPoint offset;
    std::uint32_t colorKey = 0;
    // The bitmap's pixel rows as it held them (bitsPerPixel, rowBytes each); empty when its
    // pixels were not addressable.
    int bitsPerPixel = 0;
    int rowBytes = 0;
    std::vector<std::uint8_t> pixels;
    // InitializeFromWindow: the window and point it was given; no pixels then.
    WindowHandle window = kNoWindow;
    CPoint windowPoint;
    std::uint32_t flags = 0;
};

// Moves the kept picture out; false when none was kept since the last take.
[[nodiscard]] bool TakeKeptDragImage(CKeptDragImage& image);

} // namespace Platform
