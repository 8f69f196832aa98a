// The deferred opening of what a skin builds: every windowed widget and window is built closed
// and its creation queued in the open list of the window (or skin) that contains it; the lists
// run once the skin is complete or when a window is shown, and are closed again when its native
// window goes.
#pragma once

#include "Mirren/Core/Command.h"

#include <list>
#include <memory>

namespace Mirren::AppEngine
{

// One entry of an open list that can also be closed again (a window's controller, a sub-skin).
// GUI thread only.
class IWidgetOpenCommand
{
public:
    // Opens what the entry stands for; false when it could not.
    virtual bool Open() = 0;
    // Undoes what Open did, as far as the entry needs; the list marks the entry not open.
    virtual void Close() = 0;
    // The list's open state, forwarded.
    virtual void Enable(bool isEnabled) = 0;
    virtual ~IWidgetOpenCommand() {}
};

// The tree of deferred open commands, as the builder and the skin data see it. GUI thread only.
class ISkinWidgetOpenList
{
public:
    // Appends an entry owning command, not done; the command is not run now. Null is ignored.
    virtual void AddCommand(Core::TIReturnCommand<bool>* command) = 0;
    // Appends an entry holding list (not owned); while this list is open the child list is
    // executed at once and the entry is done when it succeeded.
    virtual void AddChildList(ISkinWidgetOpenList* list) = 0;
    // Removes the first entry holding list; the list itself is left alone.
    virtual void RemoveChildList(ISkinWidgetOpenList* list) = 0;
    // Marks every entry not done and resets every child list.
    virtual void Reset() = 0;
    [[nodiscard]] virtual bool IsOpen() const = 0;
    // Stores the flag and passes it on to every child list and closable entry.
    virtual void SetOpen(bool isOpen) = 0;
    virtual ~ISkinWidgetOpenList() {}
};

// An ordered list of open entries with an open flag. Executing it runs, in order, every entry not
// done yet; entries that succeeded are never run again, failed ones are retried by the next
// execution. A closed list runs nothing and answers false. GUI thread only.
class CWidgetOpenList final : public ISkinWidgetOpenList, public Core::TIReturnCommand<bool>
{
public:
    explicit CWidgetOpenList(bool isOpen = true) : isOpen(isOpen) {}
    CWidgetOpenList(const CWidgetOpenList&) = delete;
    CWidgetOpenList& operator=(const CWidgetOpenList&) = delete;
    ~CWidgetOpenList() override;

    void AddCommand(Core::TIReturnCommand<bool>* command) override;
    void AddChildList(ISkinWidgetOpenList* list) override;
    void RemoveChildList(ISkinWidgetOpenList* list) override;
    void Reset() override;
    [[nodiscard]] bool IsOpen() const override { return isOpen; }
    void SetOpen(bool open) override;

    // While open, runs every entry not done yet, in order; the AND of their results (an entry with
    // nothing to run counts as false). False, running nothing, while closed.
    bool Execute() override;
    // While open, runs the first entry not done yet and returns its result; true when every entry
    // is done. False while closed.
    bool RunNext();

    // Appends a closable entry, not open; owned: the list deletes it. Null is ignored.
    void Add(IWidgetOpenCommand* command, bool owned);
    // Closes every closable entry and marks every entry not open (child lists are reset).
    void CloseAll();
    // Deletes every entry and its owned command; child lists are left alone.
    void Clear();

    [[nodiscard]] bool IsEnabled() const { return isOpen; }
    void SetEnabled(bool enabled) { SetOpen(enabled); }
    bool OpenFirst() { return RunNext(); }
    bool OpenAll() { return Execute(); }
    [[nodiscard]] size_t GetCount() const { return entries.size(); }
    // Whether the entry at index is done.
    [[nodiscard]] bool IsOpen(size_t index) const;

private:
    struct CEntry
    {
        std::unique_ptr<Core::TIReturnCommand<bool>> command;
        IWidgetOpenCommand* openCommand = nullptr;
        std::unique_ptr<IWidgetOpenCommand> ownedOpenCommand;
        ISkinWidgetOpenList* childList = nullptr;
        bool isDone = false;
    };

    static bool RunEntry(CEntry& entry);

    // A list, so that entries added while an entry runs (a window built inside another) keep
    // the walk valid.
    std::list<CEntry> entries;
    bool isOpen;
};

} // namespace Mirren::AppEngine
