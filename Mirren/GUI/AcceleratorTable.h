// Keyboard shortcuts of menu items: Ctrl+letter (Ctrl+Shift+letter for upper-case letters) mapped
// to commands, with the native table a message loop translates with.
#pragma once

#include "Platform/Accelerator.h"

#include <cstdint>
#include <memory>

namespace Mirren::Core
{
class ICommand;
}

namespace Mirren::GUI
{

// The entries by position; an entry's command id is kFirstCommandId plus its position. Commands
// are borrowed: whoever adds one removes its entry before destroying it. Used on the GUI thread.
class CAcceleratorTable
{
public:
    static constexpr std::uint16_t kFirstCommandId = 16200;
    // The ids stay within 16 bits and the native table within its entry limit.
    static constexpr int kMaxEntries = 32767;

    // The process's table, which the menus and the window procedure use. The system never
    // creates one: it is null, so menus show no shortcuts and no accelerator is dispatched.
    [[nodiscard]] static CAcceleratorTable* GetInstance();

    CAcceleratorTable();
    CAcceleratorTable(const CAcceleratorTable&) = delete;
    CAcceleratorTable& operator=(const CAcceleratorTable&) = delete;
    ~CAcceleratorTable();

    // Adds Ctrl+character (Ctrl+Shift for an upper-case letter) and rebuilds the native table.
    // Returns the new entry's command id; 0 when the table is full.
    std::uint16_t AddAccelerator(char character, Core::ICommand* command);
    // Empties the entry of that id: its key leaves the native table, its position stays, so the
    // ids of later entries remain valid. False for an id of no live entry.
    bool RemoveAccelerator(std::uint16_t id);
    // Executes the command of the entry of that id; false for an id outside the entries or an
    // entry without command.
    bool RunAccelerator(int id);
    // Null when no entry is live.
    [[nodiscard]] Platform::AcceleratorHandle GetHandle() const;
    [[nodiscard]] int GetEntryCount() const;
    // The entry at the position; false outside the entries.
    [[nodiscard]] bool GetEntry(int position, Platform::CAccel& entry) const;

private:
    struct CState;
    std::unique_ptr<CState> state;
};

} // namespace Mirren::GUI
