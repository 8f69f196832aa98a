// The drag-image helper of this window system: it shows nothing and keeps the last picture.
#include "Platform/DragImage.h"

#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"

#include <cstring>
#include <mutex>
#include <new>

namespace Platform
{

namespace
{

// Keeps the last drag picture handed over by a helper object and shows nothing. CoCreateInstance
// makes the helper, whose two Initialize methods build a picture on their own and pass it to Keep,
// and TakeKeptDragImage later moves it out. The store is shared by all helpers and threads of the
// process, so its image and flag are touched only under its mutex. A new picture replaces one not
// yet taken.
struct CKeptStore
{
    std::mutex mutex;
    // Guarded by mutex.
    CKeptDragImage image;
    bool hasImage = false;
};

CKeptStore& GetStore()
{
    // Constructed on the first call, which the language makes thread-safe, so no order of static
    // initialisation matters.
    static CKeptStore store;
    return store;
}

void Keep(CKeptDragImage image)
{
    CKeptStore& store = GetStore();
    const std::lock_guard lock(store.mutex);
    store.image = std::move(image);
    store.hasImage = true;
}

// Copies the rows of an addressable bitmap; nothing for one whose pixels are out of reach.
void CopyPixels(GdiHandle bitmap, CKeptDragImage& kept)
{
    CBitmapDescription description;
    // GetObject must fill the whole description before bits is read. On an early return the kept
    // picture still has its size, offset and colour key, with no pixels.
    if (GetObjectType(bitmap) != ObjectType::Bitmap ||
        GetObject(bitmap, sizeof(description), &description) != sizeof(description) ||
        description.bits == nullptr)
        return;
    // A negative height marks rows stored top-down, so only its magnitude counts: height -2 with
    // widthBytes 8 copies 16 bytes.
    const int rows = description.height < 0 ? -description.height : description.height;
    const auto* const bits = static_cast<const std::uint8_t*>(description.bits);
    kept.bitsPerPixel = description.bitsPixel;
    kept.rowBytes = description.widthBytes;
    kept.pixels.assign(bits, bits + static_cast<std::size_t>(rows) * description.widthBytes);
}

class CDragDropHelper : public IDragSourceHelper2, public IDropTargetHelper
{
public:
    HResult QueryInterface(const CInterfaceId& id, void** object) override
    {
        if (object == nullptr)
            return Hr::Pointer;
        // The object holds two interface subobjects at different addresses, so each id needs its
        // own cast before the pointer becomes void*. IRefObject always gives the same one, which
        // keeps identity comparisons valid.
        if (id == IRefObject::kId || id == IDragSourceHelper::kId ||
            id == IDragSourceHelper2::kId)
            *object = static_cast<IDragSourceHelper2*>(this);
        else if (id == IDropTargetHelper::kId)
            *object = static_cast<IDropTargetHelper*>(this);
        else
        {
            *object = nullptr;
            return Hr::NoInterface;
        }
        AddRef();
        return Hr::Ok;
    }
    std::uint32_t AddRef() override { return ++referenceCount; }
    std::uint32_t Release() override
    {
        const std::uint32_t count = --referenceCount;
        if (count == 0)
            delete this;
        return count;
    }

    HResult InitializeFromBitmap(const CDragImage* image, IDataObject* data) override
    {
        static_cast<void>(data);
        if (image == nullptr)
            return Hr::InvalidArgument;
        CKeptDragImage kept;
        kept.size = image->size;
        kept.offset = image->offset;
        kept.colorKey = image->colorKey;
        // The flags are copied now, so SetFlags affects only pictures given after it.
        kept.flags = flags;
        CopyPixels(image->bitmap, kept);
        Keep(std::move(kept));
        return Hr::Ok;
    }
    HResult InitializeFromWindow(WindowHandle window, const CPoint* point,
        IDataObject* data) override
    {
        static_cast<void>(data);
        CKeptDragImage kept;
        kept.window = window;
        kept.windowPoint = point != nullptr ? *point : CPoint{};
        kept.flags = flags;
        Keep(std::move(kept));
        return Hr::Ok;
    }
    HResult SetFlags(std::uint32_t newFlags) override
    {
        flags = newFlags;
        return Hr::Ok;
    }

    // Nothing is shown under a drop target.
    HResult DragEnter(WindowHandle, IDataObject*, const CPoint*, std::uint32_t) override
    {
        return Hr::Ok;
    }
    HResult DragLeave() override { return Hr::Ok; }
    HResult DragOver(const CPoint*, std::uint32_t) override { return Hr::Ok; }
    HResult Drop(IDataObject*, const CPoint*, std::uint32_t) override { return Hr::Ok; }
    HResult Show(bool) override { return Hr::Ok; }

private:
    // Private, so that the object can end only through Release.
    ~CDragDropHelper() override = default;

    // Starts at one for the creator, which CoCreateInstance gives back.
    std::uint32_t referenceCount = 1;
    std::uint32_t flags = 0;
};

} // namespace

HResult CoCreateInstance(const CInterfaceId& classId, IRefObject* outer, std::uint32_t context,
    const CInterfaceId& id, void** object)
{
    if (object == nullptr)
        return Hr::Pointer;
    *object = nullptr;
    if (classId != kDragDropHelperClassId || (context & kInProcessServer) == 0)
        return Hr::ClassNotRegistered;
    if (outer != nullptr)
        return Hr::NoAggregation;
    auto* const helper = new (std::nothrow) CDragDropHelper;
    if (helper == nullptr)
        return Hr::OutOfMemory;
    // On success the count goes from 1 to 2 and the Release below leaves the caller's single
    // reference. For an unsupported id it goes from 1 to 0, which deletes the helper, and object
    // stays null.
    const HResult result = helper->QueryInterface(id, object);
    static_cast<IDragSourceHelper2*>(helper)->Release();
    return result;
}

bool TakeKeptDragImage(CKeptDragImage& image)
{
    CKeptStore& store = GetStore();
    const std::lock_guard lock(store.mutex);
    if (!store.hasImage)
        return false;
    image = std::move(store.image);
    // Moving leaves the plain fields as they were, so the store is reset explicitly.
    store.image = CKeptDragImage{};
    store.hasImage = false;
    return true;
}

} // namespace Platform
