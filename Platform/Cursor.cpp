// The cursors: the table behind cursor handles, the standard cursors, the cursor shown and the
// pointer's place.
#include "Platform/Cursor.h"

#include "Mirren/Runtime/ModuleTable.h"
#include "Platform/CursorFile.h"
#include "Platform/Dpi.h"
#include "Platform/FileBytes.h"
#include "Platform/HandleSlots.h"
#include "Platform/Metrics.h"

#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace Platform
{

namespace
{

// Keeps cursor images behind handles, together with the handle being shown and the pointer's
// physical place, in one table reached through Get. Loading decodes bytes into an image, which the
// table stores as a shared object under a new handle. Table methods that touch changing state lock
// the mutex themselves, so a caller that makes several calls gets no atomicity across them. The
// cursor shown is held as a bare handle, independent of the object's lifetime. The order of this
// list matters: standard[i] answers for kStandardIds[i], and entry 0, the arrow, is shown at the
// start.
constexpr std::uintptr_t kStandardIds[] = {Idc::Arrow, Idc::IBeam, Idc::Wait, Idc::Cross,
    Idc::UpArrow, Idc::SizeNwse, Idc::SizeNesw, Idc::SizeWe, Idc::SizeNs, Idc::SizeAll, Idc::No,
    Idc::Hand, Idc::AppStarting};
constexpr int kStandardSize = 32;
// Cursor files larger than this are refused unread: the container's largest image (256 x 256
// at 32 bits with its mask) takes well under it.
constexpr std::size_t kMaxCursorFileBytes = 4 << 20;

struct CCursorObject
{
    bool isShared = false;
    CCursorImage image;
};

class CCursorTable
{
public:
    static CCursorTable& Get()
    {
        return Mirren::Runtime::GetModuleTable<CCursorTable>(
            [](void* storage) { return new (storage) CCursorTable(); });
    }

    // Frees every cursor, the standard ones included: a handle looked up after that finds
    // nothing. Run when the module exits.
    void Release()
    {
        // Declared before the lock so that it is destroyed after the unlock: the images are freed
        // without holding the mutex.
        THandleSlots<std::shared_ptr<CCursorObject>> released;
        const std::lock_guard lock(mutex);
        released = std::exchange(cursors, {});
    }

    // Needs no lock because the array does not change after construction. An id outside the list
    // gives kNoCursor.
    CursorHandle GetStandard(std::uintptr_t id) const
    {
        for (std::size_t i = 0; i < std::size(kStandardIds); ++i)
            if (kStandardIds[i] == id)
                return standard[i];
        return kNoCursor;
    }

    // The object is built before the lock is taken, so the mutex covers only the slot insertion.
    // isShared stays false, which lets Destroy remove the cursor.
    CursorHandle Add(CCursorImage image)
    {
        auto object = std::make_shared<CCursorObject>();
        object->image = std::move(image);
        const std::lock_guard lock(mutex);
        return CursorHandle{cursors.Add(std::move(object))};
    }

    // Hands out a share of the object, so a caller can go on reading the image after the unlock
    // even if another thread destroys the handle meanwhile. Null for a handle that is not in the
    // table.
    std::shared_ptr<CCursorObject> Find(CursorHandle cursor) const
    {
        const std::lock_guard lock(mutex);
        const auto* const found = cursors.Find(static_cast<std::uint64_t>(cursor));
        return found != nullptr ? *found : nullptr;
    }

    bool Destroy(CursorHandle cursor)
    {
        // Outlives the lock, as in Release, so that a last reference is dropped after the unlock.
        std::shared_ptr<CCursorObject> removed;
        const std::lock_guard lock(mutex);
        const auto* const found = cursors.Find(static_cast<std::uint64_t>(cursor));
        if (found == nullptr)
            return false;
        // Standard cursors report success but keep their slot, so the handles in standard stay
        // usable.
        if ((*found)->isShared)
            return true;
        removed = cursors.Remove(static_cast<std::uint64_t>(cursor));
        return true;
    }

    // Stores the handle without looking it up; kNoCursor is accepted like any other value.
    CursorHandle Show(CursorHandle cursor)
    {
        const std::lock_guard lock(mutex);
        return std::exchange(shown, cursor);
    }

    CursorHandle GetShown() const
    {
        const std::lock_guard lock(mutex);
        return shown;
    }

    // Records a move by input. With the pointer placed at (10, 10), a report of (10, 10) changes
    // nothing; (12, 10) counts one move and clears placed; going back to (10, 10) counts a second,
    // and IsPointerWherePlaced stays false.
    void SetPointer(CPoint physical)
    {
        const std::lock_guard lock(mutex);
        if (physical == pointer)
            return;
        pointer = physical;
        ++moves;
        // Once moved away, the pointer is no longer where it was placed, even back on that spot.
        if (placed && *placed != physical)
            placed.reset();
    }

    std::uint64_t GetMoves() const
    {
        const std::lock_guard lock(mutex);
        return moves;
    }

    CPoint GetPointer() const
    {
        const std::lock_guard lock(mutex);
        return pointer;
    }

    // Sets the pointer without raising moves, so a placement is not taken for input. An empty
    // value forgets the placement and leaves the pointer where it is.
    void PlacePointer(std::optional<CPoint> physical)
    {
        const std::lock_guard lock(mutex);
        placed = physical;
        if (physical)
            pointer = *physical;
    }

    bool IsPointerWherePlaced() const
    {
        const std::lock_guard lock(mutex);
        // An empty optional equals no point, so this is false when nothing is placed.
        return placed == pointer;
    }

private:
    CCursorTable()
    {
        for (std::size_t i = 0; i < std::size(kStandardIds); ++i)
        {
            auto object = std::make_shared<CCursorObject>();
            object->isShared = true;
            object->image.width = kStandardSize;
            object->image.height = kStandardSize;
            standard[i] = CursorHandle{cursors.Add(std::move(object))};
        }
        shown = standard[0];
    }

    mutable std::mutex mutex;
    // Guarded by mutex.
    THandleSlots<std::shared_ptr<CCursorObject>> cursors;
    CursorHandle shown = kNoCursor;
    CPoint pointer;
    // Where the window system last said the pointer was, without a move; none before it said
    // or once the pointer moved from there.
    std::optional<CPoint> placed;
    // How many times input took the pointer to another place.
    std::uint64_t moves = 0;
    // Written once, by the constructor.
    CursorHandle standard[std::size(kStandardIds)]{};
};

} // namespace

CursorHandle LoadCursor(ModuleHandle module, std::uintptr_t id)
{
    return module == nullptr ? CCursorTable::Get().GetStandard(id) : kNoCursor;
}

CursorHandle LoadCursorFromMemory(const void* bytes, std::size_t size)
{
    CCursorImage image;
    if (!ReadCursorFile(static_cast<const std::uint8_t*>(bytes), size,
            GetSystemMetricsForDpi(Sm::CxCursor, kDefaultDpi), image))
        return kNoCursor;
    return CCursorTable::Get().Add(std::move(image));
}

// An empty file needs no check here: ReadCursorFile refuses a size too small for the directory
// before it reads anything.
CursorHandle LoadCursorFromFile(const char* path)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, kMaxCursorFileBytes, bytes))
        return kNoCursor;
    return LoadCursorFromMemory(bytes.data(), bytes.size());
}

bool DestroyCursor(CursorHandle cursor)
{
    return CCursorTable::Get().Destroy(cursor);
}

// Copies the picture outside the table's lock, under the reference that Find returned. For a dead
// handle image is left untouched.
bool GetCursorImage(CursorHandle cursor, CCursorImage& image)
{
    const std::shared_ptr<CCursorObject> object = CCursorTable::Get().Find(cursor);
    if (object == nullptr)
        return false;
    image = object->image;
    return true;
}

CursorHandle SetCursor(CursorHandle cursor)
{
    return CCursorTable::Get().Show(cursor);
}

CursorHandle GetCursor()
{
    return CCursorTable::Get().GetShown();
}

bool GetCursorPos(CPoint& point)
{
    // Read once, so that both coordinates and the DPI chosen for them belong to the same pointer
    // position.
    const CPoint physical = CCursorTable::Get().GetPointer();
    const unsigned viewDpi = GetThreadViewDpiForPoint(physical);
    point = {ScaleForDpi(physical.x, kDefaultDpi, viewDpi),
        ScaleForDpi(physical.y, kDefaultDpi, viewDpi)};
    return true;
}

void SetPointerPosition(CPoint physical)
{
    CCursorTable::Get().SetPointer(physical);
}

void PlacePointer(CPoint physical)
{
    CCursorTable::Get().PlacePointer(physical);
}

bool IsPointerWherePlaced()
{
    return CCursorTable::Get().IsPointerWherePlaced();
}

std::uint64_t GetPointerMoveCount()
{
    return CCursorTable::Get().GetMoves();
}

CPoint GetPointerPosition()
{
    return CCursorTable::Get().GetPointer();
}

void ResetCursor()
{
    CCursorTable& table = CCursorTable::Get();
    table.Show(table.GetStandard(Idc::Arrow));
    table.SetPointer({});
    // Clears the placement explicitly, since SetPointer returns early, leaving placed set, when
    // the pointer is already at the default point.
    table.PlacePointer(std::nullopt);
}

} // namespace Platform
