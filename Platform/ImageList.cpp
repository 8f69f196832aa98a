// Image lists: each image kept as a bitmap of its own, copied from the bitmaps added.
#include "Platform/ImageList.h"

#include "Platform/Bitmap.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"

#include <cstdlib>
#include <vector>

namespace Platform
{

namespace
{

// Stores each list as a heap object whose address is its handle, with one bitmap per image.
// ImageListAdd cuts a strip into new bitmaps through two memory contexts, ImageListDraw selects
// one of them into a temporary context and copies it out, and ImageListDestroy deletes the bitmaps
// and then the list. Handles are compared with null and nothing else, so a caller must not use one
// after destroying it. No lock is taken here.
struct CImageList
{
    int width = 0;
    int height = 0;
    std::vector<GdiHandle> images;
};

CImageList* FromHandle(ImageListHandle list)
{
    return reinterpret_cast<CImageList*>(static_cast<std::uintptr_t>(list));
}

} // namespace

ImageListHandle ImageListCreate(int width, int height, unsigned /*flags*/, int /*initial*/,
    int /*grow*/)
{
    if (width <= 0 || height <= 0)
        return kNoImageList;
    auto* const list = new CImageList{width, height, {}};
    return ImageListHandle{reinterpret_cast<std::uintptr_t>(list)};
}

int ImageListAdd(ImageListHandle handle, GdiHandle bitmap, GdiHandle /*mask*/)
{
    CImageList* const list = FromHandle(handle);
    CBitmapDescription description;
    if (list == nullptr || GetObject(bitmap, sizeof description, &description) == 0)
        return -1;
    // Rounds down: a strip 50 wide in a list 16 wide gives 3 images and drops the last 2 columns.
    // A strip narrower than one image gives 0 and adds nothing.
    const int count = description.width / list->width;
    if (count <= 0)
        return -1;
    const DcHandle source = CreateCompatibleDC(kNoDc);
    const DcHandle target = CreateCompatibleDC(kNoDc);
    const GdiHandle formerSource = SelectObject(source, bitmap);
    const int first = static_cast<int>(list->images.size());
    for (int i = 0; formerSource != kNoGdiObject && i < count; ++i)
    {
        // The new bitmap has the list's height whatever the strip's is. A strip 12 high in a list
        // 16 high writes rows 0 to 11 and leaves the others as they were created. A negative
        // height counts by its size.
        const GdiHandle image = CreateCompatibleBitmap(kNoDc, list->width, list->height);
        const GdiHandle formerTarget = SelectObject(target, image);
        // Pixel by pixel: the images are small, and every source layout reads the same way.
        for (int y = 0; y < list->height && y < std::abs(description.height); ++y)
            for (int x = 0; x < list->width; ++x)
                SetPixel(target, x, y, GetPixel(source, i * list->width + x, y));
        // Takes the image out of the context before the list keeps it, so that ImageListDraw can
        // select it into another.
        SelectObject(target, formerTarget);
        list->images.push_back(image);
    }
    // The caller's bitmap is put back out of the context before the context goes.
    if (formerSource != kNoGdiObject)
        SelectObject(source, formerSource);
    DeleteDC(target);
    DeleteDC(source);
    // With 2 images before and 3 added, the answer is 2, the index of the first new one.
    return static_cast<int>(list->images.size()) > first ? first : -1;
}

int ImageListGetImageCount(ImageListHandle handle)
{
    const CImageList* const list = FromHandle(handle);
    return list != nullptr ? static_cast<int>(list->images.size()) : 0;
}

bool ImageListDraw(ImageListHandle handle, int index, DcHandle dc, int x, int y,
    unsigned /*style*/)
{
    const CImageList* const list = FromHandle(handle);
    if (list == nullptr || index < 0 || index >= static_cast<int>(list->images.size()))
        return false;
    const DcHandle source = CreateCompatibleDC(dc);
    const GdiHandle former = SelectObject(source, list->images[static_cast<std::size_t>(index)]);
    const bool isDrawn = former != kNoGdiObject &&
        BitBlt(dc, x, y, list->width, list->height, source, 0, 0, Rop::SrcCopy);
    // The image belongs to the list and must outlive this temporary context.
    if (former != kNoGdiObject)
        SelectObject(source, former);
    DeleteDC(source);
    return isDrawn;
}

bool ImageListDestroy(ImageListHandle handle)
{
    CImageList* const list = FromHandle(handle);
    if (list == nullptr)
        return false;
    for (const GdiHandle image : list->images)
        DeleteObject(image);
    delete list;
    return true;
}

} // namespace Platform
