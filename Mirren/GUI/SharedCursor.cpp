// Cursor references over a shared record, the standard cursors by index and by name.
#include "Mirren/GUI/SharedCursor.h"

#include "Mirren/GUI/Cursors.h"
#include "Mirren/GUI/ResourcesManager.h"
#include "Platform/Cursor.h"

#include <array>
#include <atomic>
#include <string_view>

namespace Mirren::GUI
{

// The cursor shared by a reference and its clones. Made with one holder; the release that takes
// the last one destroys a loaded cursor and deletes the record.
class CSharedCursorRecord
{
public:
    CSharedCursorRecord(Platform::CursorHandle handle, ECursorKind kind)
        : handle(handle), kind(kind)
    {
    }
    CSharedCursorRecord(const CSharedCursorRecord&) = delete;
    CSharedCursorRecord& operator=(const CSharedCursorRecord&) = delete;

    void AddUse() { useCount.fetch_add(1); }

    void Release()
    {
        if (useCount.fetch_sub(1) != 1)
            return;
        // A standard cursor belongs to the process: destroying the closed hand, which the
        // window system takes for a loaded cursor, would leave every later user without it.
        if (kind == ECursorKind::kLoaded && handle != Platform::kNoCursor)
            static_cast<void>(Platform::DestroyCursor(handle));
        delete this;
    }

    const Platform::CursorHandle handle;

private:
    ~CSharedCursorRecord() = default;

    const ECursorKind kind;
    std::atomic<int> useCount{1};
};

namespace SharedCursor
{
namespace
{

constexpr std::array<std::string_view, kSystemCursorCount> kSystemCursorNames = {
    "system::normal",
    "system::hand",
    "system::cross",
    "system::wait",
    "system::up",
    "system::size",
    "system::size_h",
    "system::size_v",
    "system::size_up_left",
    "system::size_up_right",
    "system::no",
    "system::working",
    "system::Ibeam",
    "system::open_hand",
};

constexpr std::string_view kSystemPrefix = "system::";

CSharedCursorRecord* ShareRecord(CSharedCursorRecord* record)
{
    if (record == nullptr)
        return new CSharedCursorRecord(Platform::kNoCursor, ECursorKind::kLoaded);
    record->AddUse();
    return record;
}

} // namespace
} // namespace SharedCursor

CCursor::CCursor(Platform::CursorHandle handle, ECursorKind kind)
    : record(new CSharedCursorRecord(handle, kind))
{
}

CCursor::~CCursor()
{
    if (record != nullptr)
        record->Release();
}

Platform::CursorHandle CCursor::GetHandle() const
{
    return record != nullptr ? record->handle : Platform::kNoCursor;
}

Platform::CursorHandle CCursor::GetHandle()
{
    return static_cast<const CCursor&>(*this).GetHandle();
}

ICursor* CCursor::Clone() const
{
    return new CCursor(SharedCursor::ShareRecord(record));
}

ICursor* CCursor::Clone()
{
    return static_cast<const CCursor&>(*this).Clone();
}

void CCursor::SetHandle(Platform::CursorHandle handle, ECursorKind kind)
{
    CSharedCursorRecord* const previous = record;
    record = new CSharedCursorRecord(handle, kind);
    if (previous != nullptr)
        previous->Release();
}

ICursor* CreateSystemCursor(int index)
{
    const Platform::CursorHandle handle = GetStandardCursor(index);
    if (handle == Platform::kNoCursor)
        return nullptr;
    return new CCursor(handle, ECursorKind::kStandard);
}

int FindSystemCursorIndex(const char* name)
{
    if (name == nullptr)
        return -1;
    const std::string_view text(name);
    for (std::size_t index = 0; index < SharedCursor::kSystemCursorNames.size(); ++index)
    {
        if (text == SharedCursor::kSystemCursorNames[index])
            return static_cast<int>(index);
    }
    return -1;
}

ICursor* CreateNamedCursor(const char* name, IResourcesManager& resources)
{
    if (name == nullptr)
        return nullptr;
    if (std::string_view(name).starts_with(SharedCursor::kSystemPrefix))
        return CreateSystemCursor(FindSystemCursorIndex(name));
    return resources.GetCursor(name);
}

} // namespace Mirren::GUI
