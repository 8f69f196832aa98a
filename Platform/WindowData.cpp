// What a window keeps: text, styles, procedure, user data, properties, thread and module.
#include "Platform/Window.h"

#include "Platform/Desktop.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Styles.h"
#include "Platform/ThreadQueue.h"

#include <unistd.h>

#include <vector>

namespace Platform
{

namespace
{

// Runs use on the window's record under the desktop lock; fallback for a dead handle.
template <typename T, typename Use>
T WithRecord(WindowHandle window, T fallback, Use use)
{
    // The lock lasts until use has returned, so use must stay short and must not send messages.
    // Results go out by value, because the record may change or vanish as soon as the lock is
    // released.
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    CWindowRecord* const record = desktop.Find(window);
    return record != nullptr ? use(desktop, *record) : fallback;
}

bool IsOnOwnThread(const CWindowRecord& record)
{
    // A window without a queue belongs to no thread and counts as the caller's own, whichever
    // thread asks.
    return record.queue == nullptr || record.queue->GetThreadId() == GetCurrentThreadIdValue();
}

// The owner of a top-level window, the parent of a child window.
WindowHandle GetParentOrOwner(const CDesktop& desktop, const CWindowRecord& record)
{
    // The two fields are kept apart: a top-level window still has a parent, one of the roots,
    // which is not what callers of this want to see.
    return IsTopLevel(desktop, record) ? record.owner : record.parent;
}

// Changes what SetWindowLongPtr may change for this index; false for an index it cannot.
bool WriteLong(CDesktop& desktop, CWindowRecord& record, int index, LongPtr value,
    LongPtr& previous)
{
    // previous is written only on the paths that return true, so the caller must look at the
    // result before using it.
    switch (index)
    {
    case Gwlp::WndProc:
        // Replacing the procedure from another thread could swap it while the window's own thread
        // is handling messages, so it is refused, as is a null procedure that could not be called.
        if (value == 0 || !IsOnOwnThread(record))
            return false;
        previous = reinterpret_cast<LongPtr>(record.procedure);
        record.procedure = reinterpret_cast<WindowProcedure>(value);
        return true;
    case Gwlp::HInstance:
        previous = reinterpret_cast<LongPtr>(record.module);
        record.module = reinterpret_cast<ModuleHandle>(value);
        return true;
    case Gwlp::HwndParent:
        // For a child window this index reads the parent but cannot write it; moving a child in
        // the tree takes SetParent, which also updates the children lists.
        if (!IsTopLevel(desktop, record))
            return false;
        previous = ToLParam(record.owner);
        record.owner = WindowFromParam(value);
        return true;
    case Gwlp::Id:
        previous = static_cast<LongPtr>(record.id);
        record.id = static_cast<std::uintptr_t>(value);
        return true;
    case Gwlp::Style:
        // The former bits are unsigned 32-bit values, so with a 64-bit LongPtr bit 31 does not
        // turn the result negative. On the way in, anything above 32 bits is cut off.
        previous = record.style;
        // Only the bits are stored. Switching Style::Visible here sends no message and leaves the
        // focus alone, whereas ShowWindow does both parts of that work.
        record.style = static_cast<std::uint32_t>(value);
        return true;
    case Gwlp::ExStyle:
        previous = record.exStyle;
        record.exStyle = static_cast<std::uint32_t>(value);
        return true;
    case Gwlp::UserData:
        previous = record.userData;
        record.userData = value;
        return true;
    default:
        return false;
    }
}

} // namespace

std::string GetWindowText(WindowHandle window)
{
    // A dead handle gives false here as well, and the direct read below then yields the empty
    // fallback.
    const bool isOwnThread = WithRecord(
        window, false, [](const CDesktop&, const CWindowRecord& r) { return IsOnOwnThread(r); });
    // From another thread the stored text is copied without a message, so the caller does not wait
    // for the window's thread. A window that answers Msg::GetText with something else than its
    // stored text therefore reads differently here.
    if (!isOwnThread)
        return WithRecord(window, std::string(),
            [](const CDesktop&, const CWindowRecord& r) { return r.text; });
    const LResult length = SendMessage(window, Msg::GetTextLength, 0, 0);
    // Zero or a negative answer ends the call before a second message is sent.
    if (length <= 0)
        return std::string();
    // One more than the length, for the terminating zero: the text "Notes" answers 5 and gets a
    // buffer of 6, and that 6 is the size passed with Msg::GetText.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    const LResult copied =
        SendMessage(window, Msg::GetText, buffer.size(), reinterpret_cast<LParam>(buffer.data()));
    // The string is cut to the count the window reports, which may be less than the length it gave
    // before; a negative count becomes 0.
    return std::string(buffer.data(), static_cast<std::size_t>(std::max<LResult>(copied, 0)));
}

bool SetWindowText(WindowHandle window, const char* text)
{
    LResult result = 0;
    // A null text is sent as an empty one, so handlers of Msg::SetText get a real string in either
    // case.
    const char* const sent = text != nullptr ? text : "";
    return TrySendMessage(window, Msg::SetText, 0, reinterpret_cast<LParam>(sent), result) &&
        result != 0;
}

LongPtr GetWindowLongPtr(WindowHandle window, int index)
{
    // The return type is spelled out because the cases yield different types, such as unsigned
    // styles and LongPtr user data, from which none could be deduced.
    return WithRecord(window, LongPtr{0},
        [index](const CDesktop& desktop, const CWindowRecord& r) -> LongPtr
        {
            switch (index)
            {
            case Gwlp::WndProc:
                return reinterpret_cast<LongPtr>(r.procedure);
            case Gwlp::HInstance:
                return reinterpret_cast<LongPtr>(r.module);
            case Gwlp::HwndParent:
                return ToLParam(GetParentOrOwner(desktop, r));
            case Gwlp::Id:
                return static_cast<LongPtr>(r.id);
            case Gwlp::Style:
                return r.style;
            case Gwlp::ExStyle:
                return r.exStyle;
            case Gwlp::UserData:
                return r.userData;
            default:
                return 0;
            }
        });
}

LongPtr SetWindowLongPtr(WindowHandle window, int index, LongPtr value)
{
    return WithRecord(window, LongPtr{0},
        [index, value](CDesktop& desktop, CWindowRecord& r)
        {
            LongPtr previous = 0;
            // A former value of 0 looks the same as a refusal; a caller who must tell them apart
            // has to read the value back.
            return WriteLong(desktop, r, index, value, previous) ? previous : LongPtr{0};
        });
}

WindowProcedure GetWindowProcedure(WindowHandle window)
{
    return reinterpret_cast<WindowProcedure>(GetWindowLongPtr(window, Gwlp::WndProc));
}

WindowProcedure SetWindowProcedure(WindowHandle window, WindowProcedure procedure)
{
    // Passing through the index form keeps the rules of WriteLong: a null procedure or a foreign
    // thread changes nothing and returns null.
    return reinterpret_cast<WindowProcedure>(
        SetWindowLongPtr(window, Gwlp::WndProc, reinterpret_cast<LongPtr>(procedure)));
}

bool SetProp(WindowHandle window, const char* name, void* value)
{
    if (name == nullptr || *name == '\0')
        return false;
    return WithRecord(window, false,
        [name, value](const CDesktop&, CWindowRecord& r)
        {
            // Only the pointer is kept. What it points to stays the caller's, and replacing a
            // value frees nothing.
            r.properties.insert_or_assign(name, value);
            return true;
        });
}

void* GetProp(WindowHandle window, const char* name)
{
    if (name == nullptr)
        return nullptr;
    return WithRecord(window, static_cast<void*>(nullptr),
        [name](const CDesktop&, const CWindowRecord& r) -> void*
        {
            const auto found = r.properties.find(name);
            // A property stored with a null value cannot be told from a missing one.
            return found != r.properties.end() ? found->second : nullptr;
        });
}

void* RemoveProp(WindowHandle window, const char* name)
{
    if (name == nullptr)
        return nullptr;
    return WithRecord(window, static_cast<void*>(nullptr),
        [name](const CDesktop&, CWindowRecord& r) -> void*
        {
            const auto found = r.properties.find(name);
            if (found == r.properties.end())
                return nullptr;
            // Read before the erase, which makes found invalid. The pointed-to object is not
            // freed; the caller gets the pointer back for that.
            void* const value = found->second;
            r.properties.erase(found);
            return value;
        });
}

std::uint32_t GetWindowThreadProcessId(WindowHandle window, std::uint32_t* processId)
{
    // A window without a queue answers 0, just as a dead handle does.
    const std::uint32_t threadId = WithRecord(window, std::uint32_t{0},
        [](const CDesktop&, const CWindowRecord& r)
        { return r.queue != nullptr ? r.queue->GetThreadId() : std::uint32_t{0}; });
    // The output is written even on failure, as 0, so the caller never reads a stale id. A live
    // window's process is the calling one.
    if (processId != nullptr)
        *processId = threadId != 0 ? static_cast<std::uint32_t>(getpid()) : 0;
    return threadId;
}

std::uint32_t GetCurrentThreadId()
{
    return GetCurrentThreadIdValue();
}

ModuleHandle GetWindowModule(WindowHandle window)
{
    return WithRecord(window, ModuleHandle{nullptr},
        [](const CDesktop&, const CWindowRecord& r) { return r.module; });
}

bool IsWindowVisible(WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* record = desktop.Find(window);
    if (record == nullptr)
        return false;
    // Climbs from the window to its top-level ancestor and stops before the root, whose own style
    // does not count. A visible button in a hidden dialog is thus not visible, and a root itself
    // answers true.
    for (; record != nullptr && !desktop.IsRoot(record->handle);
         record = desktop.Find(record->parent))
        if ((record->style & Style::Visible) == 0)
            return false;
    return true;
}

bool IsWindowEnabled(WindowHandle window)
{
    // Looks at the window's own bit only: a child of a disabled parent still answers true.
    return WithRecord(window, false,
        [](const CDesktop&, const CWindowRecord& r) { return (r.style & Style::Disabled) == 0; });
}

} // namespace Platform
