// Keyboard accelerator tables and their translation of key messages into commands.
#include "Platform/Accelerator.h"

#include "Platform/HandleSlots.h"
#include "Platform/Keyboard.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Window.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform
{

namespace
{

// The high word of the Msg::Command an accelerator sends.
constexpr unsigned kAcceleratorCode = 1;

// The process's tables. Every use of slots holds mutex, and an entry reached through Find is read
// only while that lock lasts, because another thread may destroy the table.
struct CAcceleratorTables
{
    std::mutex mutex;
    THandleSlots<std::unique_ptr<std::vector<CAccel>>> slots;
};

// The local static is built on first use, and the language makes that first call from several
// threads safe.
CAcceleratorTables& GetTables()
{
    static CAcceleratorTables tables;
    return tables;
}

bool IsHeld(unsigned virtualKey)
{
    // Only the sign is tested: a held key sets the top bit, while the toggle bit of a lock key
    // leaves the value positive.
    return GetKeyState(static_cast<int>(virtualKey)) < 0;
}

bool Matches(const CAccel& entry, const CMessage& message)
{
    const bool isAltEntry = (entry.flags & Fv::Alt) != 0;
    if ((entry.flags & Fv::VirtKey) == 0)
    {
        // Shift and Control are not compared for a character, since they already took part in
        // producing it.
        const bool isCharacter = message.id == Msg::Char || message.id == Msg::SysChar;
        return isCharacter && message.wParam == entry.key && isAltEntry == IsHeld(Vk::Menu);
    }
    const bool isKeyDown = message.id == Msg::KeyDown || message.id == Msg::SysKeyDown;
    // Each modifier must equal its flag, up as well as down: an entry for Control+S does not match
    // Control+Shift+S.
    return isKeyDown && message.wParam == entry.key &&
        ((entry.flags & Fv::Shift) != 0) == IsHeld(Vk::Shift) &&
        ((entry.flags & Fv::Control) != 0) == IsHeld(Vk::Control) && isAltEntry == IsHeld(Vk::Menu);
}

} // namespace

AcceleratorHandle CreateAcceleratorTable(const CAccel* entries, int count)
{
    if (entries == nullptr || count < 1 || count > kMaxAccelerators)
        return kNoAccelerators;
    // Copied before the lock is taken, so the allocation holds up no other thread and the caller
    // may free its array afterwards.
    auto copy = std::make_unique<std::vector<CAccel>>(entries, entries + count);
    CAcceleratorTables& tables = GetTables();
    const std::lock_guard lock(tables.mutex);
    return static_cast<AcceleratorHandle>(tables.slots.Add(std::move(copy)));
}

bool DestroyAcceleratorTable(AcceleratorHandle table)
{
    CAcceleratorTables& tables = GetTables();
    const std::lock_guard lock(tables.mutex);
    return tables.slots.Remove(static_cast<std::uint64_t>(table)) != nullptr;
}

int CopyAcceleratorTable(AcceleratorHandle table, CAccel* entries, int count)
{
    CAcceleratorTables& tables = GetTables();
    const std::lock_guard lock(tables.mutex);
    const auto* const found = tables.slots.Find(static_cast<std::uint64_t>(table));
    if (found == nullptr)
        return 0;
    const auto& all = **found;
    if (entries == nullptr)
        return static_cast<int>(all.size());
    // A negative count passes through std::min, skips the loop and is raised to 0 at the return:
    // -1 with three entries copies nothing and answers 0.
    const int copied = std::min(count, static_cast<int>(all.size()));
    for (int i = 0; i < copied; ++i)
        entries[i] = all[static_cast<std::size_t>(i)];
    return std::max(copied, 0);
}

bool TranslateAccelerator(WindowHandle window, AcceleratorHandle table, const CMessage& message)
{
    if (!IsWindow(window))
        return false;
    std::uint16_t command = 0;
    {
        CAcceleratorTables& tables = GetTables();
        const std::lock_guard lock(tables.mutex);
        const auto* const found = tables.slots.Find(static_cast<std::uint64_t>(table));
        if (found == nullptr)
            return false;
        const auto& entries = **found;
        // The search stops at the first match, so the order of the entries decides between
        // duplicates.
        const auto match = std::find_if(entries.begin(), entries.end(),
            [&](const CAccel& entry) { return Matches(entry, message); });
        if (match == entries.end())
            return false;
        // Taken out by value, since match is no longer protected once the lock ends. Command 300
        // is sent as wParam 0x1012C.
        command = match->command;
    }
    // Sent after the lock is let go: the command's handler may use the table.
    SendMessage(window, Msg::Command, (WParam{kAcceleratorCode} << 16) | command, 0);
    return true;
}

} // namespace Platform
