// The window table: slots with generations, the two roots, and z-order placement.
#include "Platform/Desktop.h"

#include "Mirren/Runtime/ModuleTable.h"
#include "Platform/ControlClasses.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Styles.h"

#include <algorithm>
#include <utility>

namespace Platform
{

namespace
{

bool IsTopMostRecord(const CWindowRecord& record)
{
    return (record.exStyle & ExStyle::TopMost) != 0;
}

} // namespace

CDesktop& CDesktop::Get()
{
    // The desktop is built in place in the storage it is handed; the lambda may call the private
    // constructor because it stands inside a member.
    return Mirren::Runtime::GetModuleTable<CDesktop>(
        [](void* storage) { return new (storage) CDesktop(); });
}

void CDesktop::Release()
{
    // Declared before the lock, so they are destroyed after it is released: the records and
    // classes are swapped out under the lock and freed outside it.
    THandleSlots<std::unique_ptr<CWindowRecord>> releasedRecords;
    std::vector<std::shared_ptr<CWindowClassRecord>> releasedClasses;
    const std::lock_guard lock(mutex);
    releasedRecords = std::exchange(records, {});
    releasedClasses = std::exchange(classes, {});
}

CDesktop::CDesktop()
{
    desktopRoot = MakeRoot("Desktop");
    messageRoot = MakeRoot("Message");
    AddControlClasses(classes);
}

WindowHandle CDesktop::MakeRoot(const char* className)
{
    auto windowClass = std::make_shared<CWindowClassRecord>();
    windowClass->name = className;
    windowClass->procedure = &DefWindowProc;
    classes.push_back(windowClass);
    // The root's parent stays kNoWindow, so Add gives it a handle without linking it anywhere.
    auto record = std::make_unique<CWindowRecord>();
    record->windowClass = windowClass;
    record->procedure = &DefWindowProc;
    record->style = Style::Visible;
    return Add(std::move(record));
}

CWindowRecord* CDesktop::Find(WindowHandle window)
{
    const auto* const found = records.Find(static_cast<std::uint64_t>(window));
    // The slot holds a pointer to the record, so the record's address stays the same while the
    // table changes, until Remove frees it.
    return found != nullptr ? found->get() : nullptr;
}

WindowHandle CDesktop::Add(std::unique_ptr<CWindowRecord> record)
{
    // Taken before the move; the record itself stays where it is on the heap, so the reference
    // remains valid.
    CWindowRecord& added = *record;
    const WindowHandle handle{records.Add(std::move(record))};
    added.handle = handle;
    CWindowRecord* const parent = Find(added.parent);
    if (parent == nullptr)
        return handle;
    if (IsTopLevel(*this, added))
    {
        // Listed first and then moved to its band. Adding an ordinary window N to T1, T2, A, with
        // T1 and T2 top-most, gives T1, T2, N, A.
        parent->children.insert(parent->children.begin(), handle);
        PlaceInZOrder(*this, added, kPlaceTop);
    }
    else
    {
        parent->children.push_back(handle);
    }
    return handle;
}

// Children are not removed along with the window: their records stay in the table with a parent
// handle that finds nothing, so descendants have to be removed separately.
void CDesktop::Remove(WindowHandle window)
{
    CWindowRecord* const record = Find(window);
    if (record == nullptr)
        return;
    if (CWindowRecord* const parent = Find(record->parent))
        std::erase(parent->children, window);
    records.ForEach(
        [window](const std::unique_ptr<CWindowRecord>& other)
        {
            if (other->owner == window)
                other->owner = kNoWindow;
        });
    // Must come last: it frees the record, and pointers to it from Find dangle afterwards.
    records.Remove(static_cast<std::uint64_t>(window));
}

std::vector<WindowHandle> CDesktop::GetAllWindows() const
{
    std::vector<WindowHandle> windows;
    records.ForEach(
        [this, &windows](const std::unique_ptr<CWindowRecord>& record)
        {
            if (!IsRoot(record->handle))
                windows.push_back(record->handle);
        });
    return windows;
}

bool IsTopLevel(const CDesktop& desktop, const CWindowRecord& record)
{
    return desktop.IsRoot(record.parent);
}

void CollectTree(CDesktop& desktop, WindowHandle window, std::vector<WindowHandle>& windows)
{
    const CWindowRecord* const record = desktop.Find(window);
    if (record == nullptr)
        return;
    windows.push_back(window);
    // Goes depth first: for A with children B and C, where B has the child D, the order is A, B,
    // D, C.
    for (const WindowHandle child : record->children)
        CollectTree(desktop, child, windows);
}

bool PlaceInZOrder(CDesktop& desktop, CWindowRecord& record, WindowHandle insertAfter)
{
    CWindowRecord* const parent = desktop.Find(record.parent);
    if (parent == nullptr)
        return false;
    std::vector<WindowHandle>& siblings = parent->children;
    const auto current = std::find(siblings.begin(), siblings.end(), record.handle);
    // Worked out before the erase, which invalidates the iterator. For a window not yet listed it
    // equals the number of siblings.
    const auto oldIndex = current - siblings.begin();
    if (current != siblings.end())
        siblings.erase(current);
    // Top-level windows keep the top-most ones above all others.
    const bool hasBands = IsTopLevel(desktop, record);
    // Searched after the window was taken out, so its own place doesn't count. A handle that finds
    // no record ends the band as well.
    const auto bandEnd = std::find_if(siblings.begin(), siblings.end(),
        [&desktop](WindowHandle sibling)
        {
            const CWindowRecord* const other = desktop.Find(sibling);
            return other == nullptr || !IsTopMostRecord(*other);
        });
    auto position = siblings.end();
    // With T1, T2, A, where T1 and T2 are top-most, an ordinary window sent to the top and a
    // top-most one sent to the bottom both land at index 2, between T2 and A.
    if (insertAfter == kPlaceTop)
        position = hasBands && !IsTopMostRecord(record) ? bandEnd : siblings.begin();
    else if (insertAfter == kPlaceBottom)
        position = hasBands && IsTopMostRecord(record) ? bandEnd : siblings.end();
    else
    {
        // The window is already out of the list, so naming itself as insertAfter also counts as
        // not found.
        const auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
        if (after == siblings.end())
        {
            // Puts the window back where it was, so a failed call leaves the order unchanged; one
            // that wasn't listed is added at the bottom.
            siblings.insert(siblings.begin() + std::min<std::ptrdiff_t>(oldIndex, siblings.size()),
                record.handle);
            return false;
        }
        position = after + 1;
    }
    siblings.insert(position, record.handle);
    return true;
}

} // namespace Platform
