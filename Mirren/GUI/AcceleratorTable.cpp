// The accelerator entries, their commands and the native table rebuilt after each change.
#include "Mirren/GUI/AcceleratorTable.h"

#include "Mirren/Core/Command.h"
#include "Platform/Keyboard.h"

#include <cctype>
#include <vector>

namespace Mirren::GUI
{

namespace
{

// VirtKey makes the system read an entry's key as a virtual key code instead of a character.
constexpr std::uint8_t kControlFlags = Platform::Fv::VirtKey | Platform::Fv::Control;
constexpr std::uint8_t kControlShiftFlags = kControlFlags | Platform::Fv::Shift;

// The virtual key that types the lower-case character; the character itself when no key does.
std::uint16_t KeyOfCharacter(char lowerCase)
{
    const std::int16_t scan = Platform::VkKeyScan(static_cast<unsigned char>(lowerCase));
    // The low byte holds the key and is 0xFF when no key types the character. The signed cast
    // turns that into -1, and other codes above 127 also become negative, so the mask below
    // restores them: 0xDE becomes -34 and then 222 again.
    const int lowByte = static_cast<std::int8_t>(scan & 0xFF);
    if (lowByte == -1)
        return static_cast<unsigned char>(lowerCase);
    return static_cast<std::uint16_t>(lowByte & 0xFF);
}

} // namespace

// commands and entries run in parallel: the same position in both describes one accelerator, so
// they must grow together and never shrink.
struct CAcceleratorTable::CState
{
    std::vector<Core::ICommand*> commands;
    std::vector<Platform::CAccel> entries;
    Platform::AcceleratorHandle table = Platform::kNoAccelerators;

    void DestroyTable()
    {
        if (table != Platform::kNoAccelerators)
            Platform::DestroyAcceleratorTable(table);
        table = Platform::kNoAccelerators;
    }

    // Removed entries (no command, no key) stay in place but out of the native table.
    void RebuildTable()
    {
        // The old native table goes first, so a handle obtained from GetHandle before a change is
        // no longer valid after it.
        DestroyTable();
        std::vector<Platform::CAccel> live;
        for (const Platform::CAccel& entry : entries)
            if (entry.flags != 0)
                live.push_back(entry);
        if (!live.empty())
            table = Platform::CreateAcceleratorTable(live.data(), static_cast<int>(live.size()));
    }
};

CAcceleratorTable* CAcceleratorTable::GetInstance()
{
    return nullptr;
}

CAcceleratorTable::CAcceleratorTable() : state(std::make_unique<CState>()) {}

CAcceleratorTable::~CAcceleratorTable()
{
    // CState has no destructor of its own, so the native table must be released here.
    state->DestroyTable();
}

std::uint16_t CAcceleratorTable::AddAccelerator(char character, Core::ICommand* command)
{
    // Removed entries count towards the limit, because their positions are not reused.
    if (static_cast<int>(state->entries.size()) >= kMaxEntries)
        return 0;
    // isupper and tolower need a non-negative value, which a plain char may not be.
    const unsigned char byte = static_cast<unsigned char>(character);
    Platform::CAccel entry;
    // The key is looked up in lower case, so 's' and 'S' share a key and differ only in the Shift
    // flag.
    entry.key = KeyOfCharacter(static_cast<char>(std::tolower(byte)));
    entry.flags = std::isupper(byte) ? kControlShiftFlags : kControlFlags;
    // Taken before push_back, the size is the new entry's position: the first id is 16200, the
    // next 16201, and the highest possible 48966.
    entry.command = static_cast<std::uint16_t>(kFirstCommandId + state->entries.size());
    state->entries.push_back(entry);
    state->commands.push_back(command);
    state->RebuildTable();
    return entry.command;
}

bool CAcceleratorTable::RemoveAccelerator(std::uint16_t id)
{
    const int position = static_cast<int>(id) - kFirstCommandId;
    if (position < 0 || position >= GetEntryCount() || state->entries[position].flags == 0)
        return false;
    // Flags of 0 mark the entry as removed: RebuildTable skips it, and a second removal of the
    // same id returns false.
    state->entries[position] = Platform::CAccel{0, 0, id};
    state->commands[position] = nullptr;
    state->RebuildTable();
    return true;
}

bool CAcceleratorTable::RunAccelerator(int id)
{
    const int position = id - kFirstCommandId;
    if (position < 0 || position >= GetEntryCount())
        return false;
    Core::ICommand* const command = state->commands[position];
    // The command is null after a removal, or when null was passed to AddAccelerator.
    if (command == nullptr)
        return false;
    command->Execute();
    return true;
}

Platform::AcceleratorHandle CAcceleratorTable::GetHandle() const
{
    return state->table;
}

int CAcceleratorTable::GetEntryCount() const
{
    return static_cast<int>(state->entries.size());
}

// A removed entry's position still gives true; its zero flags tell it apart from a live one.
bool CAcceleratorTable::GetEntry(int position, Platform::CAccel& entry) const
{
    if (position < 0 || position >= GetEntryCount())
        return false;
    entry = state->entries[position];
    return true;
}

} // namespace Mirren::GUI
