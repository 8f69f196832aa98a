// Cursors as widgets hold them: cloneable references to one window-system cursor, shared by
// every holder. Standard cursors are shared by the whole process and never destroyed; a cursor
// read from a file is destroyed when its last holder goes. Skins and scripts name the standard
// cursors by their "system::" names.
#pragma once

#include <cstdint>

namespace Platform
{
enum class CursorHandle : std::uint64_t;
}

namespace Mirren::GUI
{

class IResourcesManager;
class CSharedCursorRecord;

// A reference to a cursor. Clones are new references owned by the caller, deleted through the
// virtual destructor; a reference is used by one thread at a time, clones may go to others.
class ICursor
{
public:
    // The cursor; null for none.
    [[nodiscard]] virtual Platform::CursorHandle GetHandle() const = 0;
    [[nodiscard]] virtual Platform::CursorHandle GetHandle() = 0;
    // A new reference to the same cursor, owned by the caller.
    [[nodiscard]] virtual ICursor* Clone() const = 0;
    [[nodiscard]] virtual ICursor* Clone() = 0;
    virtual ~ICursor() = default;
};

// What the last holder does with the cursor.
enum class ECursorKind : int
{
    // Loaded from a file: destroyed with its last holder.
    kLoaded = 0,
    // A standard cursor of the process: left alone.
    kStandard = 1,
};

// A reference over a record shared with its clones; the record's use count is atomic.
class CCursor final : public ICursor
{
public:
    // A new record over handle (which may be null) with one holder.
    explicit CCursor(Platform::CursorHandle handle, ECursorKind kind = ECursorKind::kLoaded);
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;
    // Releases the record.
    ~CCursor() override;

    [[nodiscard]] Platform::CursorHandle GetHandle() const override;
    [[nodiscard]] Platform::CursorHandle GetHandle() override;
    [[nodiscard]] ICursor* Clone() const override;
    [[nodiscard]] ICursor* Clone() override;

    // Releases the current record and takes a new one over handle.
    void SetHandle(Platform::CursorHandle handle, ECursorKind kind = ECursorKind::kLoaded);

private:
    explicit CCursor(CSharedCursorRecord* record) : record(record) {}

    CSharedCursorRecord* record;
};

// The standard cursors by index: 0 to 12 the system's, 13 the program's closed hand.
inline constexpr int kSystemCursorCount = 14;

// A new reference to the standard cursor of the index, owned by the caller; null outside 0 to 13.
[[nodiscard]] ICursor* CreateSystemCursor(int index);
// The index of a "system::" name, compared byte for byte; -1 for any other text or null.
[[nodiscard]] int FindSystemCursorIndex(const char* name);
// The cursor a skin names: a "system::" name is a standard cursor (null when it is none of
// them), any other text the cursor file at that path, asked of resources. Null for null.
[[nodiscard]] ICursor* CreateNamedCursor(const char* name, IResourcesManager& resources);

} // namespace Mirren::GUI
