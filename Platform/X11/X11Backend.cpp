// The X11 backend: X windows behind top-level windows, the children of wrapped foreign windows
// and the children that ask for one, presented from the backing stores, and the server's events
// as the window system's input and placement.
#include "Platform/X11/X11Backend.h"

#include "Platform/DcTarget.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Desktop.h"
#include "Platform/Display.h"
#include "Platform/Focus.h"
#include "Platform/Cursor.h"
#include "Platform/Frame.h"
#include "Platform/InputState.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/ThreadQueue.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
#include "Platform/Controls.h"
#include "Platform/ControlSupport.h"
#include "Platform/X11/X11Dialogs.h"
#include "Platform/X11/X11Keys.h"

#include "Mirren/System/PerformanceCounter.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <set>

namespace Platform::X11
{

namespace X11BackendDetail
{

constexpr long kEventMask = ExposureMask | StructureNotifyMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask;
// The wheel's step, in 120ths of a notch.
constexpr int kWheelStep = 120;
// The key of a press whose characters come from the server's layout rather than ours.
constexpr unsigned kProcessedKey = 0xE5;
// The window manager hints' flag that says the decorations are given.
constexpr long kMotifHintsDecorations = 1L << 1;
// A move request to the window manager: the direction that moves the window, and the source
// that says an application asks.
constexpr long kMoveResizeMove = 8;
constexpr long kSourceApplication = 1;

std::atomic<CX11Backend*>& GetOpen()
{
    static std::atomic<CX11Backend*> open{nullptr};
    return open;
}

// Asks the window manager, by a client message to the root window, to act on the window.
void AskManager(Display* display, Window window, Atom type, const std::array<long, 5>& data)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = type;
    message.xclient.format = 32;
    for (std::size_t i = 0; i < data.size(); ++i)
        message.xclient.data.l[i] = data[i];
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

void PushInput(CInputEvent event)
{
    event.timeMs = static_cast<std::uint32_t>(GetClockMs());
    GetCurrentQueue()->PushInput(event);
}

void SetAsyncKey(unsigned virtualKey, unsigned scanCode, bool isDown)
{
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    ApplyKey(state.async, virtualKey, scanCode, isDown);
}

// A button released where none of our windows saw it: the press's window went while the button
// was held (a host closed its editor mid-drag) and the release came over another client's window.
// The pointer's state on our next event says it is up; both key tables follow it, so that no
// later move reads as a drag.
void ForgetButtonsReleasedElsewhere(unsigned pointerState)
{
    static constexpr struct
    {
        unsigned mask;
        unsigned virtualKey;
    } kButtons[] = {{Button1Mask, Vk::LButton}, {Button2Mask, Vk::MButton}, {Button3Mask, Vk::RButton}};
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    for (const auto& button : kButtons)
    {
        if ((pointerState & button.mask) != 0 || (state.async[button.virtualKey] & kKeyDownBit) == 0)
            continue;
        ApplyKey(state.async, button.virtualKey, 0, false);
        ApplyKey(state.keys, button.virtualKey, 0, false);
    }
}

void PushKey(unsigned virtualKey, unsigned scanCode, bool isDown)
{
    SetAsyncKey(virtualKey, scanCode, isDown);
    CInputEvent event;
    event.kind = CInputEvent::Kind::Key;
    event.virtualKey = virtualKey & 0xFF;
    event.scanCode = scanCode;
    event.isDown = isDown;
    PushInput(event);
}

// UTF-8 text as UTF-16 units.
std::u16string ToUnits(const char* text, int length)
{
    std::u16string units;
    for (int i = 0; i < length;)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int size = lead < 0x80           ? 1
                         : (lead >> 5) == 0x06 ? 2
                         : (lead >> 4) == 0x0E ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
        if (size == 0 || i + size > length)
            break;
        char32_t codePoint = size == 1 ? lead : lead & (0x7F >> size);
        for (int k = 1; k < size; ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += size;
        if (codePoint > 0xFFFF)
        {
            const char32_t offset = codePoint - 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        }
        else
            units.push_back(static_cast<char16_t>(codePoint));
    }
    return units;
}

std::u16string CodePointUnits(char32_t codePoint)
{
    char text[4];
    int length = 0;
    if (codePoint < 0x80)
        text[length++] = static_cast<char>(codePoint);
    else if (codePoint < 0x800)
    {
        text[length++] = static_cast<char>(0xC0 | (codePoint >> 6));
        text[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        text[length++] = static_cast<char>(0xE0 | (codePoint >> 12));
        text[length++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        text[length++] = static_cast<char>(0xF0 | (codePoint >> 18));
        text[length++] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text[length++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return ToUnits(text, length);
}

// What our windows ask of the X windows, read under the desktop lock.
struct CWanted
{
    WindowHandle handle = kNoWindow;
    // Kind: a top-level window of ours, or a child with an X window (in a wrapped foreign window,
    // or one that asks for it).
    bool isTopLevel = true;
    // A child's X parent: the nearest of its ancestors with an X window.
    WindowHandle parent = kNoWindow;
    WindowHandle owner = kNoWindow;
    // A child's place in its X parent; a top-level window's on the screen.
    CRect rect;
    bool isVisible = false;
    std::string title;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::uint8_t alpha = 255;
    PopupKind popup = PopupKind::Plain;
    // Shown while its owner is disabled: a modal box.
    bool isModal = false;
};

// The kind of pop-up a class's windows are, whoever owns them.
PopupKind FindPopupKind(const std::string& className)
{
    if (className == kTooltipClass)
        return PopupKind::Tooltip;
    if (className == kMenuWindowClass)
        return PopupKind::Menu;
    if (className == kDropListClass)
        return PopupKind::DropDown;
    return PopupKind::Plain;
}

bool IsShownRecord(CDesktop& desktop, const CWindowRecord& record)
{
    for (const CWindowRecord* current = &record; current != nullptr;
         current = desktop.IsRoot(current->parent) ? nullptr : desktop.Find(current->parent))
        if ((current->style & Style::Visible) == 0)
            return false;
    return true;
}

// Menus, drop-down lists and tooltips (owned or not), and other owned popups without a
// caption: placed by us alone, never framed by the window manager.
bool IsOverrideRedirect(const CWanted& wanted)
{
    return wanted.isTopLevel && (wanted.style & Style::Popup) != 0 &&
           (wanted.style & Style::Caption) != Style::Caption &&
           (wanted.owner != kNoWindow || wanted.popup != PopupKind::Plain);
}

bool IsGuiThreadRecord(const CWindowRecord& record, std::uint32_t guiThreadId)
{
    return record.queue != nullptr && record.queue->GetThreadId() == guiThreadId;
}

bool AsksForXWindow(const CWindowRecord& record)
{
    return (record.style & Style::Child) != 0 && (record.exStyle & ExStyle::NativeChild) != 0;
}

// Whether the window has an X window as a top-level window, a wrapped foreign window, a child of
// one or a child that asks for one. Caller holds the lock.
bool HasXWindow(CDesktop& desktop, const CWindowRecord& record, std::uint32_t guiThreadId,
                const std::set<WindowHandle>& foreign)
{
    return foreign.count(record.handle) != 0 || foreign.count(record.parent) != 0 ||
           (IsGuiThreadRecord(record, guiThreadId) &&
            (record.parent == desktop.GetDesktopRoot() || AsksForXWindow(record)));
}

// A child that asks for an X window: its X parent (the nearest ancestor with one) and its place
// there. False when its top-level window has none (another thread's). Caller holds the lock.
bool PlaceNativeChild(CDesktop& desktop, const CWindowRecord& record, std::uint32_t guiThreadId,
                      const std::set<WindowHandle>& foreign, CWanted& entry)
{
    CWindowRecord* parent = desktop.Find(record.parent);
    while (parent != nullptr && !HasXWindow(desktop, *parent, guiThreadId, foreign))
        parent = desktop.IsRoot(parent->parent) ? nullptr : desktop.Find(parent->parent);
    CWindowRecord* topLevel = nullptr;
    CWindowRecord* parentTopLevel = nullptr;
    CPoint origin;
    CPoint parentOrigin;
    if (parent == nullptr || !FindTopLevelOrigin(desktop, record, topLevel, origin, true) ||
        !FindTopLevelOrigin(desktop, *parent, parentTopLevel, parentOrigin, true))
        return false;
    entry.parent = parent->handle;
    const int left = origin.x - parentOrigin.x;
    const int top = origin.y - parentOrigin.y;
    entry.rect = {left, top, left + record.rect.GetWidth(), top + record.rect.GetHeight()};
    return true;
}

// The top-level window an owner stands for: itself, or the one holding it when a child was given
// as the owner (as the system takes it). Caller holds the lock.
WindowHandle FindTopLevelOwner(CDesktop& desktop, WindowHandle owner)
{
    const CWindowRecord* record = desktop.Find(owner);
    while (record != nullptr && !desktop.IsRoot(record->parent))
        record = desktop.Find(record->parent);
    return record != nullptr ? record->handle : kNoWindow;
}

// Orders the children after their X parents: the window table reuses freed slots, so a child
// may come first, and its X parent must exist before it.
void OrderParentsFirst(std::vector<CWanted>& wanted)
{
    std::map<WindowHandle, const CWanted*> byHandle;
    for (const CWanted& entry : wanted)
        byHandle[entry.handle] = &entry;
    std::map<WindowHandle, int> depths;
    for (const CWanted& entry : wanted)
    {
        int depth = 0;
        for (const CWanted* current = &entry; !current->isTopLevel; ++depth)
        {
            const auto parent = byHandle.find(current->parent);
            if (parent == byHandle.end())
                break;
            current = parent->second;
        }
        depths[entry.handle] = depth;
    }
    std::stable_sort(wanted.begin(), wanted.end(), [&](const CWanted& a, const CWanted& b)
                     { return depths[a.handle] < depths[b.handle]; });
}

// What the GUI thread's windows ask of the X windows: top-level windows, the children of the
// wrapped foreign windows still alive and the children that ask for an X window. alive receives
// their handles and the wrappers'.
std::vector<CWanted> ReadWanted(const std::map<WindowHandle, CXWindow>& windows,
                                std::uint32_t guiThreadId, std::set<WindowHandle>& alive)
{
    std::vector<CWanted> wanted;
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    std::set<WindowHandle> foreign;
    for (const auto& [handle, window] : windows)
        if (window.isForeign && desktop.Find(handle) != nullptr)
            foreign.insert(handle);
    alive = foreign;
    for (const WindowHandle handle : desktop.GetAllWindows())
    {
        const CWindowRecord* const record = desktop.Find(handle);
        if (record == nullptr || !IsGuiThreadRecord(*record, guiThreadId) ||
            foreign.count(handle) != 0)
            continue;
        CWanted entry;
        entry.handle = handle;
        entry.parent = record->parent;
        entry.rect = record->rect;
        if (record->parent == desktop.GetDesktopRoot())
            entry.isTopLevel = true;
        else if (foreign.count(record->parent) != 0)
            entry.isTopLevel = false;
        else if (!desktop.IsRoot(record->parent) && AsksForXWindow(*record) &&
                 PlaceNativeChild(desktop, *record, guiThreadId, foreign, entry))
            entry.isTopLevel = false;
        else
            continue;
        entry.owner = FindTopLevelOwner(desktop, record->owner);
        if (const CWindowRecord* const owner = desktop.Find(entry.owner); owner != nullptr)
            entry.isModal = (owner->style & Style::Disabled) != 0;
        entry.isVisible = IsShownRecord(desktop, *record);
        entry.title = record->text;
        entry.style = record->style;
        entry.exStyle = record->exStyle;
        entry.alpha = record->layeredAlpha;
        if (record->windowClass != nullptr)
            entry.popup = FindPopupKind(record->windowClass->name);
        wanted.push_back(entry);
    }
    for (const CWanted& entry : wanted)
        alive.insert(entry.handle);
    OrderParentsFirst(wanted);
    return wanted;
}

// The class of windows standing for foreign windows, registered on first use.
const char* RegisterForeignWindowClass()
{
    constexpr const char* kName = "Mirren.X11.ForeignWindow";
    CWindowClass windowClass;
    windowClass.procedure = DefWindowProc;
    windowClass.name = kName;
    CWindowClass existing;
    if (!GetClassInfo(kName, nullptr, existing)) [[maybe_unused]]
        const bool registered = RegisterClass(windowClass);
    return kName;
}

// Xlib's default answer to an error ends the process, and a foreign window (with the windows we
// made in it) may vanish at any time, so errors on our connection are noted and dropped; those
// of other connections in the process (a host's) go to the handler installed before.
std::atomic<Display*> errorDisplay{nullptr};
XErrorHandler previousErrorHandler = nullptr;
std::atomic<bool> wasErrorCaught{false};

int NoteError(Display* display, XErrorEvent* error)
{
    if (display == errorDisplay.load())
    {
        wasErrorCaught.store(true);
        return 0;
    }
    return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

// Runs the requests; false when any of them failed.
template<typename TRequests>
bool CatchErrors(Display* display, const TRequests& requests)
{
    XSync(display, False);
    wasErrorCaught.store(false);
    const bool isDone = requests();
    XSync(display, False);
    return isDone && !wasErrorCaught.load();
}

bool ReadForeignAttributes(Display* display, Window foreign, XWindowAttributes& attributes)
{
    return CatchErrors(display,
                       [&] { return XGetWindowAttributes(display, foreign, &attributes) != 0; });
}

bool IsTopLevelHandle(WindowHandle handle)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(handle);
    return record != nullptr && record->parent == desktop.GetDesktopRoot();
}

// Whether the window is the ancestor or one of its descendants. Caller holds the lock.
bool IsInside(CDesktop& desktop, WindowHandle window, WindowHandle ancestor)
{
    for (const CWindowRecord* record = desktop.Find(window); record != nullptr;
         record = desktop.IsRoot(record->parent) ? nullptr : desktop.Find(record->parent))
        if (record->handle == ancestor)
            return true;
    return false;
}

} // namespace X11BackendDetail

using namespace X11BackendDetail;

CX11Backend* GetOpenBackend()
{
    return GetOpen().load();
}

CX11Backend* CX11Backend::Open(const char* displayName)
{
    Display* const display = XOpenDisplay(displayName);
    if (display == nullptr)
        return nullptr;
    auto* const backend = new CX11Backend(display);
    GetOpen().store(backend);
    return backend;
}

CX11Backend::CX11Backend(Display* display)
    : display(display), root(DefaultRootWindow(display)), guiThreadId(GetCurrentThreadId()),
      guiQueue(GetCurrentQueue())
{
    wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    utf8String = XInternAtom(display, "UTF8_STRING", False);
    netWmWindowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    netWmWindowTypeUtility = XInternAtom(display, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    netWmWindowTypeTooltip = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    netWmWindowTypePopupMenu = XInternAtom(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    netWmWindowTypeDropdownMenu =
        XInternAtom(display, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", False);
    netWmWindowOpacity = XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False);
    motifWmHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    netSupported = XInternAtom(display, "_NET_SUPPORTED", False);
    netWmMoveResize = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
    netActiveWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    netWmState = XInternAtom(display, "_NET_WM_STATE", False);
    netWmStateModal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    clipboardAtom = XInternAtom(display, "CLIPBOARD", False);
    targetsAtom = XInternAtom(display, "TARGETS", False);
    transferAtom = XInternAtom(display, "MIRREN_SELECTION", False);
    textAtom = XInternAtom(display, "TEXT", False);
    plainUtf8Atom = XInternAtom(display, "text/plain;charset=utf-8", False);
    incrAtom = XInternAtom(display, "INCR", False);
    netWorkArea = XInternAtom(display, "_NET_WORKAREA", False);
    netCurrentDesktop = XInternAtom(display, "_NET_CURRENT_DESKTOP", False);
    netFrameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    netSupportingWmCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    wmState = XInternAtom(display, "WM_STATE", False);
    // The work area follows the desktop's panels and docks, the screen's monitor the root's size.
    XSelectInput(display, root, PropertyChangeMask | StructureNotifyMask);
    selectionWindow = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    // A text that comes in pieces is announced by changes of the transfer property.
    XSelectInput(display, selectionWindow, PropertyChangeMask);
    errorDisplay.store(display);
    previousErrorHandler = XSetErrorHandler(&NoteError);
    OpenInputMethod();
    ReadModifierMapping();
    // The pointer is where the server has it from the start, before any event of ours tells of
    // it, and rests there until it moves.
    int pointerX = 0;
    int pointerY = 0;
    if (QueryPointer(pointerX, pointerY))
        PlacePointer({pointerX, pointerY});
}

CX11Backend::~CX11Backend()
{
    for (auto& [handle, window] : windows)
        if (!window.isForeign)
        {
            if (window.surface != nullptr)
                cairo_surface_destroy(window.surface);
            XDestroyWindow(display, window.xid);
        }
        else
            XSelectInput(display, window.xid, NoEventMask);
    windows.clear();
    handles.clear();
    XDestroyWindow(display, selectionWindow);
    if (inputContext != nullptr)
        XDestroyIC(inputContext);
    if (inputMethod != nullptr)
        XCloseIM(inputMethod);
    // cairo finishes its record of the display when the display closes, from the display's
    // closing hooks, and waits there for the server (XSync) after the closing has thrown the
    // queued events away: events that came meanwhile (the window manager's, the root's property
    // changes) then stayed queued, and the closing never frees a queued event's block. Finished
    // here, its wait comes before the closing, which throws away what it brought.
    if (surfaceDevice != nullptr)
    {
        cairo_device_finish(surfaceDevice);
        cairo_device_destroy(surfaceDevice);
        surfaceDevice = nullptr;
    }
    GetOpen().store(nullptr);
    XCloseDisplay(display);
    errorDisplay.store(nullptr);
    // A handler installed over ours since stays.
    if (const XErrorHandler current = XSetErrorHandler(previousErrorHandler); current != &NoteError)
        XSetErrorHandler(current);
}

const Mirren::System::IPerformanceCounter& CX11Backend::GetClock() const
{
    return Mirren::System::GetSystemPerformanceCounter();
}

bool CX11Backend::IsGuiThread() const
{
    return GetCurrentThreadId() == guiThreadId;
}

bool CX11Backend::OnIdle(std::int64_t)
{
    return IsGuiThread() && ProcessEvents();
}

void CX11Backend::OnPumped()
{
    if (IsGuiThread() && ProcessEvents())
        GetCurrentQueue()->Wake();
}

void CX11Backend::OnDescriptorReadable(int)
{
    ProcessEvents();
}

void CX11Backend::OnDeliver(WindowHandle window, MessageId message, WParam wParam, LParam)
{
    switch (message)
    {
    case Msg::Create:
    case Msg::Destroy:
    case Msg::NcDestroy:
    case Msg::SetText:
    case Msg::Enable:
    case Msg::ShowWindow:
    case Msg::WindowPosChanged:
        isSyncNeeded.store(true);
        break;
    case Msg::SetFocus:
        if (IsGuiThread())
            askedFocus = window;
        break;
    case Msg::KillFocus:
        if (IsGuiThread() && wParam == 0)
            isFocusLost = true;
        break;
    case Msg::LButtonDown:
    case Msg::LButtonDblClk:
    case Msg::RButtonDown:
    case Msg::RButtonDblClk:
    case Msg::MButtonDown:
    case Msg::MButtonDblClk:
        if (IsGuiThread() && pressedWindow != kNoWindow && IsSelfOrChildOf(window, pressedWindow))
            isPressHandled = true;
        break;
    case Msg::KeyDown:
        if (IsGuiThread())
            FollowEditKey(window, static_cast<unsigned>(wParam));
        break;
    default:
        break;
    }
}

void CX11Backend::OnWindowDrawn(WindowHandle window)
{
    if (IsGuiThread())
    {
        if (isSyncNeeded.load())
            SyncWindows(false);
        PresentDrawn(window);
        XFlush(display);
        return;
    }
    {
        const std::lock_guard lock(drawnMutex);
        drawnElsewhere.push_back(window);
    }
    // The GUI thread's next round presents.
    if (const std::shared_ptr<CThreadQueue> queue = guiQueue.lock())
        queue->Wake();
}

bool CX11Backend::ProcessEvents()
{
    TakePendingClipboard();
    if (isSyncNeeded.load() || isMapPending)
        SyncWindows(true);
    PresentPending();
    const bool routed = RouteEvents();
    if (isSyncNeeded.load())
        SyncWindows(true);
    ApplyAskedFocus();
    BringModalBoxForward();
    KeepKeyboardForEdit();
    ApplyCursor();
    XFlush(display);
    return routed;
}

unsigned long CX11Backend::GetXWindow(WindowHandle window)
{
    if (isSyncNeeded.load() || isMapPending)
        SyncWindows(true);
    const auto found = windows.find(window);
    return found != windows.end() ? found->second.xid : 0;
}

WindowHandle CX11Backend::FindHandle(XWindowId xid) const
{
    const auto found = handles.find(xid);
    return found != handles.end() ? found->second : kNoWindow;
}

void CX11Backend::SyncWindows(bool mayMap)
{
    isSyncNeeded.store(false);
    isMapPending = false;
    std::set<WindowHandle> alive;
    const std::vector<CWanted> wanted = ReadWanted(windows, guiThreadId, alive);
    for (auto it = windows.begin(); it != windows.end();)
    {
        if (alive.count(it->first) != 0)
        {
            ++it;
            continue;
        }
        ForgetWindow(it->first, it->second);
        it = windows.erase(it);
    }
    // Every X window exists before any property names another: the window table reuses freed
    // slots, so an owner may come after the windows it owns, and a window owned by one not yet
    // made would get no transient hint.
    for (const CWanted& entry : wanted)
    {
        CXWindow& window = windows[entry.handle];
        if (window.xid == 0)
        {
            window.placed = entry.rect;
            const Window parent = entry.isTopLevel ? root : windows[entry.parent].xid;
            Create(entry.handle, window, parent, IsOverrideRedirect(entry));
        }
        else if (entry.rect != window.placed)
        {
            window.placed = entry.rect;
            if (!entry.isTopLevel)
                placementSerial = NextRequest(display);
            XMoveResizeWindow(display, window.xid, entry.rect.left, entry.rect.top,
                              static_cast<unsigned>(std::max(entry.rect.GetWidth(), 1)),
                              static_cast<unsigned>(std::max(entry.rect.GetHeight(), 1)));
            cairo_xlib_surface_set_size(window.surface, std::max(entry.rect.GetWidth(), 1),
                                        std::max(entry.rect.GetHeight(), 1));
        }
    }
    for (const CWanted& entry : wanted)
    {
        CXWindow& window = windows[entry.handle];
        const auto owner = windows.find(entry.owner);
        const Window ownerXid = owner != windows.end() ? owner->second.xid : 0;
        if (entry.isTopLevel &&
            (!window.arePropertiesSet || entry.title != window.title ||
             entry.style != window.style || entry.exStyle != window.exStyle ||
             entry.alpha != window.alpha || ownerXid != window.owner ||
             entry.popup != window.popup || entry.isModal != window.isModal))
        {
            window.isModal = entry.isModal;
            window.popup = entry.popup;
            window.title = entry.title;
            window.style = entry.style;
            window.exStyle = entry.exStyle;
            window.alpha = entry.alpha;
            // A window owned by the host's window (an editor's box or dialog) stays above the
            // host's top-level window: the manager keeps a window only above a top-level one,
            // and the window given to the editor lies inside the host's.
            if (ownerXid != window.owner || !window.arePropertiesSet)
                window.transientFor = ownerXid != 0 && owner->second.isForeign
                                          ? FindHostTopLevel(ownerXid)
                                          : ownerXid;
            window.owner = ownerXid;
            ApplyProperties(window, IsOverrideRedirect(entry));
        }
        if (entry.isTopLevel && entry.isVisible && !window.isMapped && !mayMap)
            isMapPending = true;
        else if (entry.isVisible != window.isMapped)
        {
            window.isMapped = entry.isVisible;
            if (entry.isVisible)
                XMapRaised(display, window.xid);
            else
            {
                if (embeddedFocus == entry.handle)
                    GiveKeyboardBack();
                XUnmapWindow(display, window.xid);
            }
        }
    }
    // The round that maps them comes even when nothing else is ready for the thread (a host's
    // loop calls it only then).
    if (isMapPending)
        if (const std::shared_ptr<CThreadQueue> queue = guiQueue.lock())
            queue->Wake();
}

long CX11Backend::GetEventMask(WindowHandle window) const
{
    const WindowHandle wrapper = FindHostWrapper(window);
    if (wrapper == kNoWindow || keyedWrappers.count(wrapper) != 0)
        return kEventMask;
    return kEventMask & ~(KeyPressMask | KeyReleaseMask);
}

void CX11Backend::Create(WindowHandle handle, CXWindow& window, XWindowId parent, bool isOverride)
{
    XSetWindowAttributes attributes{};
    attributes.event_mask = GetEventMask(handle);
    attributes.background_pixmap = None;
    attributes.override_redirect = isOverride ? True : False;
    const int width = std::max(window.placed.GetWidth(), 1);
    const int height = std::max(window.placed.GetHeight(), 1);
    window.xid = XCreateWindow(display, parent, window.placed.left, window.placed.top,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWEventMask | CWBackPixmap | CWOverrideRedirect, &attributes);
    window.surface = cairo_xlib_surface_create(
        display, window.xid, DefaultVisual(display, DefaultScreen(display)), width, height);
    if (surfaceDevice == nullptr)
        surfaceDevice = cairo_device_reference(cairo_surface_get_device(window.surface));
    window.isOnRoot = parent == root;
    if (parent == root)
        XSetWMProtocols(display, window.xid, &wmDeleteWindow, 1);
    if (isCursorShown)
        XDefineCursor(display, window.xid, FindXCursor(shownCursor));
    handles[window.xid] = handle;
}

void CX11Backend::ApplyModalState(CXWindow& window, bool isOverride)
{
    // A box shown while its owner is disabled is modal to the window manager too, which then
    // gives it the keyboard when its owner (the host's window) is activated or clicked.
    const bool isModal = window.isModal && !isOverride && window.popup == PopupKind::Plain;
    if (!window.isMapped)
    {
        if (isModal)
            XChangeProperty(display, window.xid, netWmState, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&netWmStateModal), 1);
        else
            XDeleteProperty(display, window.xid, netWmState);
        return;
    }
    // Once shown, the manager owns the property and is asked.
    AskManager(display, window.xid, netWmState,
               {isModal ? 1 : 0, static_cast<long>(netWmStateModal), 0, kSourceApplication, 0});
}

void CX11Backend::ApplyProperties(CXWindow& window, bool isOverride)
{
    window.arePropertiesSet = true;
    const auto* const title = reinterpret_cast<const unsigned char*>(window.title.c_str());
    XChangeProperty(display, window.xid, netWmName, utf8String, 8, PropModeReplace, title,
                    static_cast<int>(window.title.size()));
    XStoreName(display, window.xid, window.title.c_str());
    if (window.transientFor != 0)
        XSetTransientForHint(display, window.xid, window.transientFor);
    else
        XDeleteProperty(display, window.xid, XA_WM_TRANSIENT_FOR);
    // A pop-up says what it is, for compositors and for managers that look at a window placed
    // by its program all the same.
    XAtom type = 0;
    switch (window.popup)
    {
    case PopupKind::Tooltip:
        type = netWmWindowTypeTooltip;
        break;
    case PopupKind::Menu:
        type = netWmWindowTypePopupMenu;
        break;
    case PopupKind::DropDown:
        type = netWmWindowTypeDropdownMenu;
        break;
    case PopupKind::Plain:
        if ((window.exStyle & ExStyle::ToolWindow) != 0 && !isOverride)
            type = netWmWindowTypeUtility;
        break;
    }
    if (type != 0)
        XChangeProperty(display, window.xid, netWmWindowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&type), 1);
    ApplyModalState(window, isOverride);
    XSizeHints hints{};
    hints.flags = PPosition | USPosition;
    hints.x = window.placed.left;
    hints.y = window.placed.top;
    if ((window.style & Style::ThickFrame) == 0)
    {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = std::max(window.placed.GetWidth(), 1);
        hints.min_height = hints.max_height = std::max(window.placed.GetHeight(), 1);
    }
    XSetWMNormalHints(display, window.xid, &hints);
    // A window with a caption draws its own frame (caption and borders are part of its X
    // window): the manager is asked to add none of its own, so that one title bar shows.
    if (!isOverride && (window.style & Style::Caption) == Style::Caption)
    {
        // flags, functions, decorations, input mode, status; flags say decorations are given.
        const long motifHints[5] = {kMotifHintsDecorations, 0, 0, 0, 0};
        XChangeProperty(display, window.xid, motifWmHints, motifWmHints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motifHints), 5);
    }
    else
        XDeleteProperty(display, window.xid, motifWmHints);
    if ((window.exStyle & ExStyle::Layered) != 0)
    {
        const unsigned long opacity = window.alpha * (0xFFFFFFFFul / 255);
        XChangeProperty(display, window.xid, netWmWindowOpacity, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&opacity), 1);
    }
    else
        XDeleteProperty(display, window.xid, netWmWindowOpacity);
}

bool CX11Backend::IsMoveBySystemSupported()
{
    XAtom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, netSupported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &remaining, &data) != Success)
        return false;
    bool isSupported = false;
    if (data != nullptr && type == XA_ATOM && format == 32)
    {
        const auto* const atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count && !isSupported; ++i)
            isSupported = atoms[i] == netWmMoveResize;
    }
    if (data != nullptr)
        XFree(data);
    return isSupported;
}

bool CX11Backend::OnCaptionPressed(WindowHandle handle, CPoint point)
{
    if (!IsGuiThread() || !IsTopLevelHandle(handle))
        return false;
    const auto found = windows.find(handle);
    if (found == windows.end() || found->second.xid == 0 || found->second.isForeign ||
        !found->second.isMapped || !IsMoveBySystemSupported())
        return false;
    // The manager moves the window (its frame) while the button is held, and we learn the place
    // from the server as for any move of its. The pointer is grabbed for us since the press:
    // the manager takes it once we let it go.
    XUngrabPointer(display, CurrentTime);
    AskManager(display, found->second.xid, netWmMoveResize,
               {point.x, point.y, kMoveResizeMove, Button1, kSourceApplication});
    XFlush(display);
    return true;
}

void CX11Backend::OnBroughtForward(WindowHandle handle)
{
    if (!IsGuiThread() || !IsTopLevelHandle(handle))
        return;
    SyncWindows(true);
    const auto found = windows.find(handle);
    if (found == windows.end() || found->second.xid == 0 || found->second.isForeign ||
        !found->second.isMapped)
        return;
    const CXWindow& window = found->second;
    if (window.isOnRoot)
    {
        XRaiseWindow(display, window.xid);
        XSetInputFocus(display, window.xid, RevertToParent, CurrentTime);
        XFlush(display);
        return;
    }
    // In a manager's frame: the manager raises the frame and hands the window the keyboard.
    AskManager(display, window.xid, netActiveWindow, {kSourceApplication, CurrentTime, 0, 0, 0});
    XFlush(display);
}

void CX11Backend::ForgetWindow(WindowHandle handle, CXWindow& window)
{
    handles.erase(window.xid);
    keyedWrappers.erase(handle);
    if (handle == interruptedWindow)
        StopWatchingHost();
    if (embeddedFocus == handle)
    {
        // Our window goes with the keyboard a click gave it: the host's window has it back,
        // rather than the window the server would hand it to (the one ours was in).
        GiveKeyboardBack();
        embeddedFocus = kNoWindow;
    }
    if (window.isForeign)
    {
        XSelectInput(display, window.xid, NoEventMask);
        return;
    }
    if (window.surface != nullptr)
        cairo_surface_destroy(window.surface);
    XDestroyWindow(display, window.xid);
}

void CX11Backend::Present(WindowHandle handle, CXWindow& window, const CRect& area)
{
    if (window.isForeign || window.surface == nullptr || !window.isMapped)
        return;
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    CWindowRecord* const record = desktop.Find(handle);
    CWindowRecord* topLevel = nullptr;
    CPoint origin;
    if (record == nullptr || !FindTopLevelOrigin(desktop, *record, topLevel, origin, true))
        return;
    cairo_surface_t* const store = topLevel->backingStore.get();
    cairo_t* const context = cairo_create(window.surface);
    cairo_rectangle(context, area.left, area.top, area.GetWidth(), area.GetHeight());
    cairo_clip(context);
    if (store != nullptr)
        cairo_set_source_surface(context, store, -origin.x, -origin.y);
    else
        cairo_set_source_rgb(context, 0, 0, 0);
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    cairo_paint(context);
    cairo_destroy(context);
    cairo_surface_flush(window.surface);
}

void CX11Backend::PresentDrawn(WindowHandle drawn)
{
    // The drawn window's place in its top-level window, and each X window's there.
    CPoint drawnOrigin;
    CRect drawnBounds;
    std::vector<std::pair<WindowHandle, CPoint>> targets;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        CWindowRecord* const record = desktop.Find(drawn);
        CWindowRecord* topLevel = nullptr;
        if (record == nullptr || !FindTopLevelOrigin(desktop, *record, topLevel, drawnOrigin, true))
            return;
        drawnBounds = GetWindowBounds(*record);
        for (const auto& [handle, window] : windows)
        {
            CWindowRecord* const candidate = desktop.Find(handle);
            CWindowRecord* candidateTop = nullptr;
            CPoint origin;
            if (candidate != nullptr && !window.isForeign &&
                FindTopLevelOrigin(desktop, *candidate, candidateTop, origin, true) &&
                candidateTop == topLevel)
                targets.emplace_back(handle, origin);
        }
    }
    for (const auto& [handle, origin] : targets)
    {
        const int left = drawnOrigin.x - origin.x;
        const int top = drawnOrigin.y - origin.y;
        Present(handle, windows[handle],
                {left, top, left + drawnBounds.GetWidth(), top + drawnBounds.GetHeight()});
    }
}

void CX11Backend::PresentPending()
{
    std::vector<WindowHandle> drawn;
    {
        const std::lock_guard lock(drawnMutex);
        drawn.swap(drawnElsewhere);
    }
    for (const WindowHandle window : drawn)
        PresentDrawn(window);
}

bool CX11Backend::RouteEvents()
{
    bool routed = false;
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (FilterInput(event))
            continue;
        Route(event);
        routed = true;
    }
    return routed;
}

void CX11Backend::Route(XEvent& event)
{
    const WindowHandle handle = FindHandle(event.xany.window);
    switch (event.type)
    {
    case Expose:
        if (handle != kNoWindow)
            Present(handle, windows[handle],
                    {event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                     event.xexpose.y + event.xexpose.height});
        break;
    case ConfigureNotify:
        if (event.xconfigure.window == root)
            FollowScreenSize(event.xconfigure.width, event.xconfigure.height);
        else
            RouteConfigure(event);
        break;
    case ButtonPress:
        // A click on one of our windows inside a host's window gives it the server's keyboard
        // focus, as an embedded window takes it, so that keys reach it and not the host's
        // window (the wheel leaves it). Our top-level windows get it from the window manager.
        if (handle != kNoWindow && event.xbutton.button <= Button3 &&
            !windows[handle].isForeign && !IsTopLevelHandle(handle))
            FollowEmbeddedPress(handle, event.xbutton.time);
        RouteButton(event);
        break;
    case ButtonRelease:
        RouteButton(event);
        break;
    case MotionNotify:
        FollowForeignOrigin(handle, event.xmotion.x_root - event.xmotion.x,
                            event.xmotion.y_root - event.xmotion.y, event.xany.serial);
        ForgetButtonsReleasedElsewhere(event.xmotion.state);
        PushMove(event.xmotion.x_root, event.xmotion.y_root);
        break;
    case EnterNotify:
    case LeaveNotify:
        FollowForeignOrigin(handle, event.xcrossing.x_root - event.xcrossing.x,
                            event.xcrossing.y_root - event.xcrossing.y, event.xany.serial);
        ForgetButtonsReleasedElsewhere(event.xcrossing.state);
        PushMove(event.xcrossing.x_root, event.xcrossing.y_root);
        break;
    case KeyPress:
    case KeyRelease:
        RouteKey(event);
        break;
    case ReparentNotify:
        if (handle != kNoWindow && !windows[handle].isForeign &&
            event.xreparent.window == windows[handle].xid)
            windows[handle].isOnRoot = event.xreparent.parent == root;
        break;
    case DestroyNotify:
        if (handle != kNoWindow && windows[handle].isForeign &&
            event.xdestroywindow.window == windows[handle].xid)
            LoseForeignWindow(handle);
        break;
    case SelectionRequest:
        ServeSelectionRequest(event);
        break;
    case SelectionClear:
        if (event.xselectionclear.selection == clipboardAtom)
            LoseClipboard();
        break;
    case PropertyNotify:
        if (event.xproperty.window == root && (event.xproperty.atom == netWorkArea ||
                                               event.xproperty.atom == netCurrentDesktop))
        {
            if (ReadWorkArea())
                AnnounceDisplayChange();
        }
        else if (event.xproperty.state == PropertyDelete)
            ContinueSelectionTransfer(event);
        break;
    case MappingNotify:
        // The server's keyboard layout changed: lookups follow it.
        XRefreshKeyboardMapping(&event.xmapping);
        if (event.xmapping.request == MappingModifier || event.xmapping.request == MappingKeyboard)
            ReadModifierMapping();
        break;
    case FocusIn:
        if (watchedHost != 0 && event.xfocus.window == watchedHost)
            FollowHostActivation(event);
        else
            RouteFocusIn(event);
        break;
    case FocusOut:
        RouteFocusOut(event);
        break;
    case ClientMessage:
        if (handle != kNoWindow && event.xclient.message_type == wmProtocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow)
            PostMessage(handle, Msg::SysCommand, SysCommand::Close, 0);
        break;
    default:
        break;
    }
}

void CX11Backend::RouteConfigure(const XEvent& configure)
{
    const XConfigureEvent& event = configure.xconfigure;
    const WindowHandle handle = FindHandle(event.window);
    if (handle == kNoWindow)
        return;
    CXWindow& window = windows[handle];
    // Children of foreign windows follow our placement, never the other way round.
    if (!window.isForeign && !IsTopLevelHandle(handle))
        return;
    int x = event.x;
    int y = event.y;
    if (window.isForeign || (!event.send_event && !window.isOnRoot))
    {
        // A real event gives the place in the X parent, which may be a frame of the manager's.
        // One from before the manager took the window into a frame gives it on the root: that
        // place is kept, as the frame may stand elsewhere for a moment while the manager sets
        // it up.
        Window child = 0;
        XTranslateCoordinates(display, event.window, root, 0, 0, &x, &y, &child);
    }
    const CRect rect{x, y, x + event.width, y + event.height};
    if (rect == window.placed)
        return;
    window.placed = rect;
    if (window.surface != nullptr)
        cairo_xlib_surface_set_size(window.surface, event.width, event.height);
    SetWindowPos(handle, kNoWindow, x, y, event.width, event.height,
                 Swp::NoZOrder | Swp::NoActivate);
}

void CX11Backend::FollowForeignOrigin(WindowHandle handle, int x, int y, unsigned long serial)
{
    // An event from before our last placement of a window in a foreign one tells where that
    // window was, not where the foreign window is.
    if (handle == kNoWindow || serial < placementSerial)
        return;
    // Where the window's top-level window is, as we place it, and where the event says it is.
    WindowHandle wrapper = kNoWindow;
    CRect placed;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        const CWindowRecord* const record = desktop.Find(handle);
        CWindowRecord* topLevel = nullptr;
        CPoint origin;
        if (record == nullptr || !FindTopLevelOrigin(desktop, *record, topLevel, origin, true))
            return;
        const auto found = windows.find(topLevel->handle);
        if (found == windows.end() || !found->second.isForeign)
            return;
        const int dx = x - (topLevel->rect.left + origin.x);
        const int dy = y - (topLevel->rect.top + origin.y);
        if (dx == 0 && dy == 0)
            return;
        wrapper = topLevel->handle;
        placed = {topLevel->rect.left + dx, topLevel->rect.top + dy, topLevel->rect.right + dx,
                  topLevel->rect.bottom + dy};
    }
    windows[wrapper].placed = placed;
    SetWindowPos(wrapper, kNoWindow, placed.left, placed.top, 0, 0,
                 Swp::NoSize | Swp::NoZOrder | Swp::NoActivate);
}

void CX11Backend::RouteButton(const XEvent& pressed)
{
    const XButtonEvent& event = pressed.xbutton;
    FollowModifierState(event.state);
    FollowForeignOrigin(FindHandle(event.window), event.x_root - event.x, event.y_root - event.y,
                        event.serial);
    PushMove(event.x_root, event.y_root);
    const bool isDown = event.type == ButtonPress;
    if (event.button == Button4 || event.button == Button5)
    {
        if (!isDown)
            return;
        CInputEvent wheel;
        wheel.kind = CInputEvent::Kind::Wheel;
        wheel.point = {event.x_root, event.y_root};
        wheel.wheelDelta = event.button == Button4 ? kWheelStep : -kWheelStep;
        PushInput(wheel);
        return;
    }
    unsigned physical = 0;
    switch (event.button)
    {
    case Button1:
        physical = Vk::LButton;
        break;
    case Button2:
        physical = Vk::MButton;
        break;
    case Button3:
        physical = Vk::RButton;
        break;
    case 8:
        physical = Vk::XButton1;
        break;
    case 9:
        physical = Vk::XButton2;
        break;
    default:
        return;
    }
    SetAsyncKey(physical, 0, isDown);
    CInputEvent button;
    button.kind = CInputEvent::Kind::MouseButton;
    button.point = {event.x_root, event.y_root};
    button.virtualKey = physical;
    button.isDown = isDown;
    PushInput(button);
}

void CX11Backend::PushReleasedKey(unsigned virtualKey, unsigned scanCode)
{
    PushKey(virtualKey, scanCode, false);
}

void CX11Backend::RouteKey(XEvent& key)
{
    XKeyEvent& event = key.xkey;
    const bool isDown = event.type == KeyPress;
    FollowModifierState(event.state);
    const CKeyMapping mapping = MapKeysym(XLookupKeysym(&event, 0));
    if (event.keycode != 0)
        NoteKeyHeld(event.keycode, mapping.virtualKey, mapping.scanCode, isDown);
    std::u16string units;
    if (isDown)
    {
        char text[32];
        KeySym keysym = 0;
        int length = 0;
        if (inputContext != nullptr)
        {
            Status status = 0;
            length = Xutf8LookupString(inputContext, &event, text, sizeof(text), &keysym, &status);
            if (status != XLookupChars && status != XLookupBoth)
                length = 0;
            units = ToUnits(text, std::max(length, 0));
        }
        else
        {
            XLookupString(&event, text, sizeof(text), &keysym, nullptr);
            if (const char32_t codePoint = KeysymToCodePoint(keysym))
                units = CodePointUnits(codePoint);
        }
    }
    if (mapping.virtualKey == 0 && units.empty())
        return;
    // The characters our layout gives the key with the keys down now.
    std::u16string ours;
    if (isDown && mapping.virtualKey != 0)
    {
        SetAsyncKey(mapping.virtualKey, mapping.scanCode, true);
        std::uint8_t state[256];
        {
            CInputState& input = GetInputState();
            const std::lock_guard lock(input.mutex);
            std::copy(input.async.begin(), input.async.end(), state);
        }
        SetAsyncKey(mapping.virtualKey, mapping.scanCode, false);
        char16_t buffer[4];
        const int count = ToUnicode(mapping.virtualKey, mapping.scanCode, state, buffer, 4, 0);
        ours.assign(buffer, buffer + std::max(count, 0));
    }
    // Control characters are ours to make (Return, Tab, Control with letters).
    const bool isControlText = !units.empty() && units[0] < 0x20;
    if (!isDown || units.empty() || units == ours || isControlText)
    {
        if (mapping.virtualKey != 0)
            PushKey(mapping.virtualKey, mapping.scanCode, isDown);
        return;
    }
    // The server's layout differs from ours: the key as handled, and its characters as typed.
    PushKey(ours.empty() && mapping.virtualKey != 0 ? mapping.virtualKey : kProcessedKey,
            mapping.scanCode, true);
    for (const char16_t unit : units)
    {
        CInputEvent character;
        character.kind = CInputEvent::Kind::Char;
        character.unit = unit;
        PushInput(character);
    }
}

void CX11Backend::LoseForeignWindow(WindowHandle wrapper)
{
    // Its owner destroyed it, and with it the X windows we made inside it.
    std::vector<WindowHandle> lost;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        for (const auto& [handle, window] : windows)
            if (IsInside(desktop, handle, wrapper))
                lost.push_back(handle);
    }
    // The surfaces' server resources went with the windows: freeing them again fails.
    CatchErrors(display,
                [&]
                {
                    for (const WindowHandle handle : lost)
                    {
                        CXWindow& window = windows[handle];
                        handles.erase(window.xid);
                        if (window.surface != nullptr)
                            cairo_surface_destroy(window.surface);
                        windows.erase(handle);
                    }
                    return true;
                });
    DestroyWindow(wrapper);
}

void CX11Backend::PushMove(int x, int y)
{
    SetPointerPosition({x, y});
    CInputEvent event;
    event.kind = CInputEvent::Kind::MouseMove;
    event.point = {x, y};
    PushInput(event);
}

WindowHandle CX11Backend::WrapForeignWindow(XWindowId foreign)
{
    XWindowAttributes attributes{};
    if (foreign == 0 || !ReadForeignAttributes(display, foreign, attributes))
        return kNoWindow;
    for (const auto& [handle, window] : windows)
        if (window.isForeign && window.xid == foreign && IsWindow(handle))
            return handle;
    // The host may size, place and show its window at any time, also right after it gave it:
    // its structure events are asked for first, and reach the server before the geometry is
    // read (a round trip), so that a change after the reading arrives as an event.
    XSelectInput(display, foreign, StructureNotifyMask);
    if (!ReadForeignAttributes(display, foreign, attributes))
        return kNoWindow;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, foreign, root, 0, 0, &x, &y, &child);
    const WindowHandle handle = CreateWindowEx(
        0, RegisterForeignWindowClass(), "", Style::Popup | Style::Visible | Style::ClipChildren, x,
        y, attributes.width, attributes.height, kNoWindow, 0, nullptr, nullptr);
    if (handle == kNoWindow)
        return kNoWindow;
    CXWindow& window = windows[handle];
    window.xid = foreign;
    window.isForeign = true;
    window.placed = {x, y, x + attributes.width, y + attributes.height};
    window.isMapped = true;
    handles[foreign] = handle;
    isSyncNeeded.store(true);
    // The pointer went where it liked while no window of ours heard of it (an editor closed and
    // opened again in a host's window): it is taken from where the server has it now, after the
    // events from before (the crossings of the windows that went with the last editor, which
    // tell the place it had then), so that nothing under its old place takes it for being there.
    XSync(display, False);
    RouteEvents();
    int pointerX = 0;
    int pointerY = 0;
    if (QueryPointer(pointerX, pointerY))
    {
        PlacePointer({pointerX, pointerY});
        PushMove(pointerX, pointerY);
    }
    return handle;
}

bool CX11Backend::QueryPointer(int& x, int& y) const
{
    Window pointerRoot = 0;
    Window pointerChild = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned buttons = 0;
    return XQueryPointer(display, root, &pointerRoot, &pointerChild, &x, &y, &windowX, &windowY,
                         &buttons) != 0;
}

} // namespace Platform::X11
