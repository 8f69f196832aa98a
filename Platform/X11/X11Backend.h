// Inside the X11 backend: the backend itself, which keeps an X window for each of our windows
// that needs one, presents their pixels and routes the server's events. Tests use X11Desktop.h.
#pragma once

#include "Platform/Backend.h"
#include "Platform/RunLoop.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_device cairo_device_t;
typedef struct _XDisplay Display;
typedef struct _XIM* XIM;
typedef struct _XIC* XIC;
union _XEvent;

namespace Platform
{
class CThreadQueue;
}

namespace Platform::X11
{

// Xlib's identifiers, without its macros in this header.
using XWindowId = unsigned long;
using XAtom = unsigned long;

// The desktop's kinds of pop-up window, each named to the window manager by its own type (Plain:
// not one of them).
enum class PopupKind
{
    Plain,
    Tooltip,
    Menu,
    DropDown,
};

// One X window behind one of our windows.
struct CXWindow
{
    XWindowId xid = 0;
    // A window of another program that we wrapped: never changed or destroyed by us.
    bool isForeign = false;
    // Ours: a cairo surface over it.
    cairo_surface_t* surface = nullptr;
    // Where it was last placed (in its X parent); for a foreign window, on the screen.
    CRect placed;
    bool isMapped = false;
    // Ours: whether the server last told that it stands on the root, not in a frame of the
    // window manager's.
    bool isOnRoot = false;
    std::string title;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    // Ours, owned: the owner's X window, and the window the window manager keeps it above (the
    // owner's, or the host's top-level window around a wrapped foreign owner).
    XWindowId owner = 0;
    XWindowId transientFor = 0;
    std::uint8_t alpha = 255;
    PopupKind popup = PopupKind::Plain;
    // Shown while its owner is disabled (a modal box), as the window manager was told.
    bool isModal = false;
    bool arePropertiesSet = false;
};

class CX11Backend : public IBackend, public IEventHandler
{
public:
    // Null when the display cannot be opened.
    static CX11Backend* Open(const char* displayName);
    ~CX11Backend() override;

    const Mirren::System::IPerformanceCounter& GetClock() const override;
    bool IsClockVirtual() const override { return false; }
    bool OnIdle(std::int64_t earliestDueCount) override;
    int GetStallLimitMs() const override { return -1; }
    void OnStall(const char*) override {}
    void OnDeliver(WindowHandle window, MessageId message, WParam wParam, LParam lParam) override;
    void OnWindowDrawn(WindowHandle window) override;
    void OnPumped() override;
    bool OnCaptionPressed(WindowHandle window, CPoint point) override;
    // Raises the window on the server and gives it the keyboard; through the window manager
    // when one frames it.
    void OnBroughtForward(WindowHandle topLevel) override;
    // A window manager's frame around our top-level window, or around the top-level X window
    // holding a wrapped foreign one with the host's window between (X11WorkArea.cpp).
    CRect GetDesktopFrame(WindowHandle topLevel) override;
    void OnDescriptorReadable(int descriptor) override;

    [[nodiscard]] Display* GetDisplay() const noexcept { return display; }
    [[nodiscard]] unsigned long GetXWindow(WindowHandle window);
    [[nodiscard]] WindowHandle WrapForeignWindow(XWindowId foreign);
    // Syncs the windows, presents what was drawn, flushes and routes pending events; true when
    // it routed or presented anything.
    bool ProcessEvents();
    // The work area the window manager gives (_NET_WORKAREA of the current desktop) as the
    // screen's monitor's, followed as it changes; true when it changed (X11WorkArea.cpp).
    bool ReadWorkArea();
    // The root window has that size now (the screen was resized): the screen's monitor is laid
    // anew at that size, with its DPI and the work area read again, and the windows are told.
    // Nothing when the size is the monitor's already (X11WorkArea.cpp).
    void FollowScreenSize(int width, int height);

    // What the product puts on the CLIPBOARD selection: its text (UTF-8) when it has one, and
    // its other formats by name, each as the bytes the clipboard keeps.
    struct CClipboardOffer
    {
        bool hasText = false;
        std::string text;
        std::vector<std::pair<std::string, std::string>> formats;
        // The in-process store's sequence number while it holds this content.
        std::uint32_t sequence = 0;
    };

    // The CLIPBOARD selection, on the GUI thread (X11Clipboard.cpp, X11ClipboardServe.cpp).
    // Takes the selection to serve the offer to other programs (gives it up for an empty offer);
    // from another thread, the GUI thread takes it at its next round.
    void OwnClipboard(CClipboardOffer offer);
    // Whether another program holds the selection now.
    [[nodiscard]] bool IsClipboardElsewhere();
    // Asks the program holding the selection for its text, made valid UTF-8: as UTF8_STRING,
    // else as STRING (Latin-1); false when it gives none in time.
    bool AskClipboardText(std::string& text);
    // The names of the targets the holder offers; false when it names none in time.
    bool AskClipboardTargets(std::vector<std::string>& names);
    // The holder's bytes for the target of that name; false when it gives none in time.
    bool AskClipboardData(const std::string& name, std::string& bytes);

private:
    // How an answer of the selection's holder went.
    enum class SelectionAnswer
    {
        Given,
        Refused,
        Missing,
    };
    // A text larger than one request, handed to another program piece by piece (INCR).
    struct CSelectionTransfer
    {
        XWindowId requestor = 0;
        XAtom property = 0;
        XAtom type = 0;
        std::string bytes;
        std::size_t sent = 0;
        // The events we had asked of the requestor's window before, given back at the end.
        long previousMask = 0;
        std::int64_t startedMs = 0;
    };

    explicit CX11Backend(Display* display);
    void TakePendingClipboard();
    void ServeSelectionRequest(const _XEvent& event);
    // The selection's text for the target, typed for it; false for a target not offered.
    bool RenderSelection(XAtom target, std::string& bytes, XAtom& type);
    // Puts the bytes into the requestor's property, in pieces when they exceed one request.
    bool DeliverSelection(XWindowId requestor, XAtom property, XAtom type, std::string bytes);
    // The requestor took a piece of an incremental transfer: the next follows.
    void ContinueSelectionTransfer(const _XEvent& event);
    // Asks the holder for the target; the bytes and their type when it gives them.
    SelectionAnswer AskSelection(XAtom target, std::string& bytes, XAtom& type);
    // Asks the holder to convert the selection to the target and waits for its answer; false
    // when none came in time.
    bool AwaitSelection(XAtom target, _XEvent& answer);
    // Another program took the selection: the product's copy goes from the in-process store
    // unless something newer is there; tried again at the next round while the store is busy.
    void LoseClipboard();
    // The pieces of an incremental answer for the target, up to the empty one; false when one
    // is missing or the whole would be too large.
    bool ReadIncrementally(XAtom target, std::string& bytes, XAtom& type);
    // Whether a property of that type holds text we take (UTF-8 or Latin-1).
    [[nodiscard]] bool IsTextType(XAtom type) const;
    // Whether an answer of that type is taken for the target: text for a text target, any
    // bytes for a format of its own.
    [[nodiscard]] bool IsAnswerType(XAtom target, XAtom type) const;
    [[nodiscard]] bool IsGuiThread() const;

    // Brings the X windows in line with our windows. A top-level window newly shown is mapped
    // only when mayMap (the GUI thread's round of the loop, or a caller that needs its X window
    // as it is now): a draw in the middle of a program's steps (a window shown, then filled, laid
    // out and placed before the loop comes round) makes and places its X window but leaves it
    // unmapped, so that the server first shows it where and as large as the program left it.
    // A child shows with its X parent (a host's window shows our editor as soon as it shows
    // itself), so it is mapped at once.
    void SyncWindows(bool mayMap);
    void Create(WindowHandle handle, CXWindow& window, XWindowId parent, bool isOverride);
    void ApplyProperties(CXWindow& window, bool isOverride);
    // _NET_WM_STATE_MODAL of a box shown while its owner is disabled: set on the window before
    // it is shown, asked of the window manager after.
    void ApplyModalState(CXWindow& window, bool isOverride);
    // The window's 32-bit cardinals of the property (empty when it has none).
    [[nodiscard]] std::vector<long> ReadCardinals(XWindowId window, XAtom property);
    // Whether a window manager that follows the desktop conventions runs on the screen.
    [[nodiscard]] bool IsManagerRunning();
    // Whether the desktop's window manager moves a window when asked by a client message.
    [[nodiscard]] bool IsMoveBySystemSupported();
    void ForgetWindow(WindowHandle handle, CXWindow& window);
    // Copies the area (X window coordinates) of the window's pixels to the server.
    void Present(WindowHandle handle, CXWindow& window, const CRect& area);
    // Presents the part of the X windows a drawn window covers.
    void PresentDrawn(WindowHandle drawn);
    void PresentPending();
    // Shows the window system's cursor over our X windows (X11Cursor.cpp).
    void ApplyCursor();
    [[nodiscard]] XWindowId FindXCursor(CursorHandle cursor);
    void FreeCursors();

    bool RouteEvents();
    void Route(_XEvent& event);
    // The keyboard (X11Keyboard.cpp). Opens the input method and its context, which compose the
    // dead keys and compose sequences of the server's layout.
    void OpenInputMethod();
    // Whether the input method took the event (a dead key, a step of a compose sequence).
    bool FilterInput(_XEvent& event);
    // Which modifiers each key code sets, read again when the server's mapping changes.
    void ReadModifierMapping();
    // A modifier key (Shift, Control, Alt, the Windows keys) of that key code went down or up.
    void NoteKeyHeld(unsigned keycode, unsigned virtualKey, unsigned scanCode, bool isDown);
    // A key or button event's own modifiers: a modifier key we hold down whose modifier the
    // server does not hold was released where we did not see it, and is released here now.
    void FollowModifierState(unsigned state);
    // The focus came back: a modifier key we hold down that is up on the server is released.
    void FollowKeyboard();
    void PushReleasedKey(unsigned virtualKey, unsigned scanCode);
    // The server's keyboard focus and ours (X11Focus.cpp). Embedded windows are our children
    // with X windows: in a host's window, or holding a hosted editor's windows.
    void RouteFocusIn(const _XEvent& event);
    void RouteFocusOut(const _XEvent& event);
    // Our focus moved into an embedded window, or a click there was handled: it takes the
    // server's focus, unless that is in it already; in a host's window, only for a text box, and
    // a move to anything else there gives the keyboard back to the host.
    void ApplyAskedFocus();
    // Whether the window lies in a wrapped foreign window (a host's).
    [[nodiscard]] bool IsInHostWindow(WindowHandle window) const;
    // The wrapped foreign window (a host's) the window lies in; none for others.
    [[nodiscard]] WindowHandle FindHostWrapper(WindowHandle window) const;
    // The events our X window asks for. Our windows in a host's window hear keys only while they
    // hold its keyboard: otherwise a key with the pointer over them goes on to the host's window
    // that has the focus, as the server sends a key to the window under the pointer inside the
    // focus window.
    [[nodiscard]] long GetEventMask(WindowHandle window) const;
    // Our windows in the host's window (its wrapper) hear keys from now on, or no longer.
    void SelectKeys(WindowHandle wrapper, bool isSelected);
    // A press on our window inside another X window (a host's) takes the keyboard, or, while a
    // modal box of ours has the window's top-level one disabled, brings the box forward.
    void FollowEmbeddedPress(WindowHandle handle, unsigned long time);
    // The box a press on the window it holds disabled asked for is raised and given the keyboard
    // (as an owned window is activated when its disabled owner is clicked), after the window
    // manager has handled the press (it gives the host's window the focus).
    void BringModalBoxForward();
    // A click on our window inside another X window (a host's) gives it the server's focus, at
    // the click's time; the window that had the focus is noted to get it back.
    void TakeKeyboardAt(WindowHandle handle, unsigned long time);
    // A host may move the keyboard to a window of its own right after our click took it (as a
    // host's focus window takes it when its top-level window gets the focus): the focus left the
    // window the click gave it to soon after the click, to be looked at once the click is
    // handled.
    void NoteKeyboardLeft(WindowHandle handle, int detail);
    // Once our click is handled, and after the focus left soon after it: a text box the click
    // focused gets the keyboard back from the host's window it went to (not from another
    // program's window), a few times within a short while of the click.
    void KeepKeyboardForEdit();
    // The keyboard left our window in a host's window while a box there is being edited: the
    // host's top-level window is watched, and when it is activated again (a click on its title
    // bar, the window manager, Alt+Tab) the box gets the keyboard back, unless the musician
    // pressed on the host's own content (X11HostActivation.cpp).
    void WatchHostActivation(WindowHandle handle);
    void StopWatchingHost();
    // A focus event of the host's top-level window watched.
    void FollowHostActivation(const _XEvent& event);
    // The window that had the server's focus before our click took it gets it back, when our
    // embedded window holds it: the typing in an edit box there ended (Return or Escape) or the
    // window goes. Nothing when no click of ours took it.
    void GiveKeyboardBack();
    // The key reaches an edit box of ours while an embedded window of ours holds the server's
    // focus: Return and Escape end the typing there.
    void FollowEditKey(WindowHandle window, unsigned virtualKey);
    // The embedded window that is the window or holds it; none inside a top-level X window only.
    [[nodiscard]] WindowHandle FindEmbeddedWindow(WindowHandle window) const;
    // The host's top-level window around a foreign window: the nearest of it and its ancestors
    // that the window manager manages, or the one on the root (X11HostWindow.cpp).
    [[nodiscard]] XWindowId FindHostTopLevel(XWindowId foreign);
    // Whether the X window is the ancestor or lies inside it; false when either is gone.
    [[nodiscard]] bool IsInsideXWindow(XWindowId window, XWindowId ancestor);
    // The X window's parent on the server; 0 when the window is gone (the failed request is
    // dropped by our error handler).
    [[nodiscard]] XWindowId QueryParent(XWindowId window);
    // Another program's topmost shown X window inside ours (a hosted editor's); 0 when none.
    [[nodiscard]] XWindowId FindForeignChild(XWindowId xid) const;
    void RouteConfigure(const _XEvent& event);
    void RouteButton(const _XEvent& event);
    void RouteKey(_XEvent& event);
    // The foreign window is gone: its wrapper and the windows in it are destroyed.
    void LoseForeignWindow(WindowHandle wrapper);
    // A pointer event on the window (of that serial) says its top-level window's X window lies
    // at (x, y) on the screen: a wrapped foreign window moves there when our place for it is
    // stale (its host's window moved, which the foreign window hears nothing of), before the
    // event's point is taken as ours.
    void FollowForeignOrigin(WindowHandle handle, int x, int y, unsigned long serial);
    void PushMove(int x, int y);
    // Where the server has the pointer now, on the screen; false when it cannot tell.
    bool QueryPointer(int& x, int& y) const;
    [[nodiscard]] WindowHandle FindHandle(XWindowId xid) const;

    Display* const display;
    // cairo's record of the display, held from the first surface on: finished before the
    // display closes (~CX11Backend).
    cairo_device_t* surfaceDevice = nullptr;
    const XWindowId root;
    const std::uint32_t guiThreadId;
    XAtom wmProtocols = 0;
    XAtom wmDeleteWindow = 0;
    XAtom netWmName = 0;
    XAtom utf8String = 0;
    XAtom netWmWindowType = 0;
    XAtom netWmWindowTypeUtility = 0;
    XAtom netWmWindowTypeTooltip = 0;
    XAtom netWmWindowTypePopupMenu = 0;
    XAtom netWmWindowTypeDropdownMenu = 0;
    XAtom netWmWindowOpacity = 0;
    XAtom motifWmHints = 0;
    XAtom netSupported = 0;
    XAtom netWmMoveResize = 0;
    XAtom netActiveWindow = 0;
    XAtom netWmState = 0;
    XAtom netWmStateModal = 0;
    XAtom clipboardAtom = 0;
    XAtom targetsAtom = 0;
    XAtom transferAtom = 0;
    XAtom textAtom = 0;
    XAtom plainUtf8Atom = 0;
    XAtom incrAtom = 0;
    XAtom netWorkArea = 0;
    XAtom netCurrentDesktop = 0;
    XAtom netFrameExtents = 0;
    XAtom netSupportingWmCheck = 0;
    XAtom wmState = 0;
    // Unmapped: where the selection is owned, asked for and delivered.
    XWindowId selectionWindow = 0;
    std::mutex clipboardMutex;
    // Guarded by clipboardMutex: what is served, and whether the GUI thread is to take the
    // selection for it.
    CClipboardOffer clipboardOffer;
    bool isClipboardPending = false;
    // On the GUI thread: the atoms of the offer's formats, in its order; and whether the copy
    // still has to go after the selection was lost.
    std::vector<XAtom> servedFormatAtoms;
    bool isClipboardLossPending = false;
    // On the GUI thread: the incremental transfers under way.
    std::vector<CSelectionTransfer> selectionTransfers;
    // The server's cursors made for ours, and the one shown.
    std::map<CursorHandle, XWindowId> cursors;
    CursorHandle shownCursor = kNoCursor;
    bool isCursorShown = false;
    XIM inputMethod = nullptr;
    XIC inputContext = nullptr;
    // The modifier bits of each key code that sets any; the modifier keys we hold down, by key
    // code, with the virtual key and scan code their press gave.
    struct CHeldKey
    {
        unsigned virtualKey = 0;
        unsigned scanCode = 0;
    };
    std::map<unsigned, unsigned> modifierMasks;
    std::map<unsigned, CHeldKey> heldKeys;

    // On the GUI thread only.
    std::map<WindowHandle, CXWindow> windows;
    std::map<XWindowId, WindowHandle> handles;
    std::atomic<bool> isSyncNeeded{true};
    // A window shown was left unmapped by a sync that could not map it: the next round maps it.
    bool isMapPending = false;
    // The request that last placed one of our X windows inside another of ours or a foreign one.
    unsigned long placementSerial = 0;
    // The embedded window holding the server's focus (on itself or on a window inside it), as
    // the last focus events told; none when the focus is elsewhere.
    WindowHandle embeddedFocus = kNoWindow;
    // The last window our focus moved to, until the next round gives its embedded window the
    // server's focus.
    WindowHandle askedFocus = kNoWindow;
    // The last press on our window in a host's window: the window, the server's time of it and
    // our clock's (ms); whether its message was delivered since the last round; whether an edit
    // box lost our focus to none since the last round.
    WindowHandle pressedWindow = kNoWindow;
    // The window of ours in a host's window that lost the keyboard while a box there was being
    // edited, and the host's top-level window, watched for its activation until the box gets the
    // keyboard back or is no longer edited.
    WindowHandle interruptedWindow = kNoWindow;
    XWindowId watchedHost = 0;
    // The wrapped host's windows whose windows of ours hear keys (they hold its keyboard).
    std::set<WindowHandle> keyedWrappers;
    unsigned long pressedTime = 0;
    std::int64_t pressedMs = 0;
    bool isPressHandled = false;
    bool isFocusLost = false;
    // The modal box a press on the window it holds disabled asked for, until the next round.
    WindowHandle boxAskedForward = kNoWindow;
    // The X window that had the server's focus when a click of ours took it (PointerRoot
    // included), while ours holds it; isKeyboardTaken says whether there is one.
    XWindowId keyboardGiver = 0;
    bool isKeyboardTaken = false;
    // The request by which our last click gave one of our windows the server's focus, until its
    // FocusIn arrives; 0 when none is awaited.
    unsigned long takingSerial = 0;
    // The window our last click gave the server's focus to, when (the clock's ms), how often it
    // took the focus back since, and whether where the server's focus is must be looked at.
    WindowHandle takingWindow = kNoWindow;
    std::int64_t takingMs = 0;
    int retakeCount = 0;
    bool isKeyboardCheckDue = false;
    // Windows drawn on another thread, presented by the GUI thread.
    std::mutex drawnMutex;
    std::vector<WindowHandle> drawnElsewhere;
    // The GUI thread's queue, woken for work handed over from other threads.
    std::weak_ptr<CThreadQueue> guiQueue;
};

// The open backend; null when no display is open.
[[nodiscard]] CX11Backend* GetOpenBackend();

} // namespace Platform::X11
