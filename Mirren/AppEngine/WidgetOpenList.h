// The open commands of what a skin builds inside a window (the creation of its native window,
// the windows and sub-skins inside it), run in order when the window opens and closed when its
// native window goes.
#pragma once

#include <memory>
#include <vector>

namespace Mirren::AppEngine
{

// One entry of an open list. GUI thread only.
class IWidgetOpenCommand
{
public:
    // Opens what the entry stands for; false when it could not.
    virtual bool Open() = 0;
    // Undoes what Open did, as far as the entry needs; the list marks the entry not open.
    virtual void Close() = 0;
    // The list's enabled state, forwarded.
    virtual void Enable(bool isEnabled) = 0;
    virtual ~IWidgetOpenCommand() {}
};

// An ordered list of open commands with an enabled flag (off at construction). GUI thread only.
class CWidgetOpenList
{
public:
    CWidgetOpenList() = default;
    CWidgetOpenList(const CWidgetOpenList&) = delete;
    CWidgetOpenList& operator=(const CWidgetOpenList&) = delete;

    // Appends command, not open; owned: the list deletes it. Null is ignored.
    void Add(IWidgetOpenCommand* command, bool owned);
    [[nodiscard]] bool IsEnabled() const { return isEnabled; }
    // Stores the flag and forwards it to every entry.
    void SetEnabled(bool enabled);
    // Opens the first entry not open yet and records its result as its open state; true when
    // there is none.
    bool OpenFirst();
    // While enabled, opens every entry not open yet, in order; the AND of their results (false
    // while disabled).
    bool OpenAll();
    // Closes every entry and marks it not open.
    void CloseAll();
    [[nodiscard]] size_t GetCount() const { return entries.size(); }
    [[nodiscard]] bool IsOpen(size_t index) const { return entries[index].isOpen; }

private:
    struct CEntry
    {
        IWidgetOpenCommand* command;
        std::unique_ptr<IWidgetOpenCommand> owned;
        bool isOpen;
    };

    std::vector<CEntry> entries;
    bool isEnabled = false;
};

} // namespace Mirren::AppEngine
