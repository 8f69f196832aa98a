// The window table: slots with generations, the two roots, and z-order placement.
#include "Platform/Desktop.h"

#include "Platform/DefaultProcedure.h"
#include "Platform/Styles.h"

#include <algorithm>

namespace Platform
{

namespace
{

// The last generation a slot takes before it starts again at 1: the generation 0xFFFFFFFF would
// make handles that collide with the special places of SetWindowPos.
constexpr std::uint32_t kLastGeneration = 0xFFFFFFFEu;

constexpr std::uint64_t MakeHandleValue(std::uint32_t generation, std::uint32_t slot)
{
    return (static_cast<std::uint64_t>(generation) << 32) | slot;
}

bool IsTopMostRecord(const CWindowRecord& record)
{
    return (record.exStyle & ExStyle::TopMost) != 0;
}

} // namespace

CDesktop& CDesktop::Get()
{
    // Never destroyed: windows of threads that outlive static destruction may still use it.
    static CDesktop* const desktop = new CDesktop();
    return *desktop;
}

CDesktop::CDesktop()
{
    desktopRoot = MakeRoot("Desktop");
    messageRoot = MakeRoot("Message");
}

WindowHandle CDesktop::MakeRoot(const char* className)
{
    auto windowClass = std::make_shared<CWindowClassRecord>();
    windowClass->name = className;
    windowClass->procedure = &DefWindowProc;
    classes.push_back(windowClass);
    auto record = std::make_unique<CWindowRecord>();
    record->windowClass = windowClass;
    record->procedure = &DefWindowProc;
    record->style = Style::Visible;
    return Add(std::move(record));
}

CWindowRecord* CDesktop::Find(WindowHandle window)
{
    const auto value = static_cast<std::uint64_t>(window);
    const auto slot = static_cast<std::uint32_t>(value);
    const auto generation = static_cast<std::uint32_t>(value >> 32);
    if (slot >= slots.size() || slots[slot].generation != generation)
        return nullptr;
    return slots[slot].record.get();
}

WindowHandle CDesktop::Add(std::unique_ptr<CWindowRecord> record)
{
    std::uint32_t slot = 0;
    if (freeSlots.empty())
    {
        slot = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    else
    {
        slot = freeSlots.back();
        freeSlots.pop_back();
    }
    const WindowHandle handle{MakeHandleValue(slots[slot].generation, slot)};
    record->handle = handle;
    CWindowRecord& added = *record;
    slots[slot].record = std::move(record);
    CWindowRecord* const parent = Find(added.parent);
    if (parent == nullptr)
        return handle;
    if (IsTopLevel(*this, added))
    {
        parent->children.insert(parent->children.begin(), handle);
        PlaceInZOrder(*this, added, kPlaceTop);
    }
    else
    {
        parent->children.push_back(handle);
    }
    return handle;
}

void CDesktop::Remove(WindowHandle window)
{
    CWindowRecord* const record = Find(window);
    if (record == nullptr)
        return;
    if (CWindowRecord* const parent = Find(record->parent))
        std::erase(parent->children, window);
    for (CSlot& slot : slots)
        if (slot.record != nullptr && slot.record->owner == window)
            slot.record->owner = kNoWindow;
    const auto index = static_cast<std::uint32_t>(static_cast<std::uint64_t>(window));
    slots[index].record.reset();
    slots[index].generation =
        slots[index].generation >= kLastGeneration ? 1 : slots[index].generation + 1;
    freeSlots.push_back(index);
}

std::vector<WindowHandle> CDesktop::GetAllWindows() const
{
    std::vector<WindowHandle> windows;
    for (const CSlot& slot : slots)
        if (slot.record != nullptr && !IsRoot(slot.record->handle))
            windows.push_back(slot.record->handle);
    return windows;
}

bool IsTopLevel(const CDesktop& desktop, const CWindowRecord& record)
{
    return desktop.IsRoot(record.parent);
}

bool PlaceInZOrder(CDesktop& desktop, CWindowRecord& record, WindowHandle insertAfter)
{
    CWindowRecord* const parent = desktop.Find(record.parent);
    if (parent == nullptr)
        return false;
    std::vector<WindowHandle>& siblings = parent->children;
    const auto current = std::find(siblings.begin(), siblings.end(), record.handle);
    const auto oldIndex = current - siblings.begin();
    if (current != siblings.end())
        siblings.erase(current);
    // Top-level windows keep the top-most ones above all others.
    const bool hasBands = IsTopLevel(desktop, record);
    const auto bandEnd = std::find_if(siblings.begin(), siblings.end(),
        [&desktop](WindowHandle sibling)
        {
            const CWindowRecord* const other = desktop.Find(sibling);
            return other == nullptr || !IsTopMostRecord(*other);
        });
    auto position = siblings.end();
    if (insertAfter == kPlaceTop)
        position = hasBands && !IsTopMostRecord(record) ? bandEnd : siblings.begin();
    else if (insertAfter == kPlaceBottom)
        position = hasBands && IsTopMostRecord(record) ? bandEnd : siblings.end();
    else
    {
        const auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
        if (after == siblings.end())
        {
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
