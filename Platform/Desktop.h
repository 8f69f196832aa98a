// Inside the window system: the table of windows and classes that every window call reads and
// changes under one lock. Not for use outside Platform.
#pragma once

#include "Platform/HandleSlots.h"
#include "Platform/Region.h"
#include "Platform/Types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace Platform
{

class CThreadQueue;

struct CWindowClassRecord
{
    std::string name;
    ModuleHandle module = nullptr;
    std::uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    std::uintptr_t background = 0;
    CursorHandle cursor = kNoCursor;
    // The window system's own classes (the built-in controls) stay registered for good.
    bool isSystem = false;
};

// The range, page and positions of one of a window's scroll bars.
struct CScrollBarRecord
{
    int min = 0;
    int max = 0;
    unsigned page = 0;
    int pos = 0;
    int trackPos = 0;
};

// One window. Read and changed only under the desktop lock; a window procedure is always called
// after the lock was let go, so a record may vanish while its procedure runs.
struct CWindowRecord
{
    WindowHandle handle = kNoWindow;
    std::shared_ptr<const CWindowClassRecord> windowClass;
    WindowProcedure procedure = nullptr;
    // The queue of the thread that made the window; null for the two roots, which belong to no
    // thread and answer on the caller's.
    std::shared_ptr<CThreadQueue> queue;
    ModuleHandle module = nullptr;
    std::uintptr_t id = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::string text;
    LongPtr userData = 0;
    std::map<std::string, void*, std::less<>> properties;
    // Top-level windows have a root as parent.
    WindowHandle parent = kNoWindow;
    WindowHandle owner = kNoWindow;
    // In z-order, top first.
    std::vector<WindowHandle> children;
    // The whole window, frame included, relative to the parent's client area; for top-level
    // windows, in screen coordinates. The client area inside it follows from the styles.
    CRect rect;
    bool isDestroying = false;
    // The DPI awareness context of the thread that made the window, and, for top-level windows
    // of a per-monitor context, the DPI of the monitor it was last told of.
    DpiAwarenessContext dpiContext = 0;
    unsigned dpi = 96;
    // Top-level windows: the window they own that was active last (GetLastActivePopup).
    WindowHandle lastActivePopup = kNoWindow;

    // Painting. The part of the client area to repaint, in client coordinates; whether its
    // background is to be erased first; whether the frame is to be drawn again (Msg::NcPaint);
    // whether Msg::SetRedraw turned drawing off.
    CRegion updateRegion;
    bool isErasePending = false;
    bool isFramePending = false;
    bool isRedrawOff = false;
    // Top-level windows: the pixels of the whole window, made when first drawn on.
    std::shared_ptr<cairo_surface_t> backingStore;
    // Layered windows: the opacity they are presented with (ExStyle::Layered and Lwa::Alpha).
    std::uint8_t layeredAlpha = 255;
    // The horizontal and the vertical scroll bar.
    CScrollBarRecord scrollBars[2];
};

// The process's desktop: the window table with its two roots (the desktop, parent of top-level
// windows, and the root of message-only windows, of class "Message") and the registered classes.
class CDesktop
{
public:
    static CDesktop& Get();
    CDesktop(const CDesktop&) = delete;
    CDesktop& operator=(const CDesktop&) = delete;

    // Guards everything below. Never held while a window procedure, a handler or a wait runs.
    std::recursive_mutex mutex;

    // Null for a handle that is not, or no longer, a window. Caller holds the lock.
    [[nodiscard]] CWindowRecord* Find(WindowHandle window);
    // Gives the record a handle, links it as the bottom child of its parent (or, for a top-level
    // window, the top of its band) and returns the handle. Caller holds the lock.
    WindowHandle Add(std::unique_ptr<CWindowRecord> record);
    // Unlinks the window from its parent, clears the owner of the windows it owns and frees the
    // record; its handle is dead from then on. Caller holds the lock.
    void Remove(WindowHandle window);
    // Caller holds the lock.
    [[nodiscard]] bool IsRoot(WindowHandle window) const noexcept
    {
        return window == desktopRoot || window == messageRoot;
    }
    [[nodiscard]] WindowHandle GetDesktopRoot() const noexcept { return desktopRoot; }
    [[nodiscard]] WindowHandle GetMessageRoot() const noexcept { return messageRoot; }
    // Every window but the roots. Caller holds the lock.
    [[nodiscard]] std::vector<WindowHandle> GetAllWindows() const;
    // Frees every window record and class, roots included: what a call asks of the desktop after
    // that finds nothing. Run when the module exits. Takes the lock.
    void Release();

    // Registered classes. Caller holds the lock.
    std::vector<std::shared_ptr<CWindowClassRecord>> classes;

private:
    CDesktop();
    WindowHandle MakeRoot(const char* className);

    THandleSlots<std::unique_ptr<CWindowRecord>> records;
    WindowHandle desktopRoot = kNoWindow;
    WindowHandle messageRoot = kNoWindow;
};

// The window's rectangle and its client area's origin on the screen, and its client rectangle,
// all in physical pixels; false for a dead handle. Takes the lock.
bool ReadPlacement(WindowHandle window, CRect& windowRect, CPoint& clientOrigin, CRect& client);
// A top-level window is one whose parent is a root.
[[nodiscard]] bool IsTopLevel(const CDesktop& desktop, const CWindowRecord& record);
// Appends the window and its descendants, each parent before its children (in z-order, top
// first); nothing for a dead handle. Caller holds the lock.
void CollectTree(CDesktop& desktop, WindowHandle window, std::vector<WindowHandle>& windows);
// Places the window in its parent's z-order: at the top or bottom of its band, or just below
// another child of the same parent; false when that other window is not a sibling. Caller holds
// the lock.
bool PlaceInZOrder(CDesktop& desktop, CWindowRecord& record, WindowHandle insertAfter);

} // namespace Platform
