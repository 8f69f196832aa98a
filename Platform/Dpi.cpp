// DPI awareness contexts, the DPI of windows and monitors, and the table of DPI entry points.
#include "Platform/Dpi.h"

#include "Platform/Desktop.h"
#include "Platform/Display.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Metrics.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <atomic>
#include <cmath>
#include <vector>

namespace Platform
{

namespace
{

// Holds the DPI awareness of the process and its threads, and works out the DPI that a window has
// or that a thread sees. A thread's own context goes before the process's, which can be set once
// until ResetDpiAwareness. GetDpiForWindow answers from the window's record, the GetThreadViewDpi
// functions from the calling thread's context and the monitors. OnTopLevelPlaced updates the
// recorded DPI when a per-monitor window reaches a monitor of another DPI, then sends the messages
// about it with the desktop's lock released.
std::atomic<DpiAwarenessContext> processContext{DpiContext::Unaware};
// Kept apart from the value, because setting the process to Unaware, its starting value, must also
// use up the one chance.
std::atomic<bool> isProcessContextSet{false};
std::atomic<bool> isDpiSupported{true};
// 0: the thread follows the process.
thread_local DpiAwarenessContext threadContext = 0;

bool IsContext(DpiAwarenessContext context)
{
    // The contexts run downwards from -1 to -5, so Unaware is the upper bound. 0, which stands for
    // no context, falls outside.
    return context <= DpiContext::Unaware && context >= DpiContext::UnawareGdiScaled;
}

bool IsAwareContext(DpiAwarenessContext context)
{
    // Compares the awareness, not the context value: UnawareGdiScaled is the lowest context yet
    // unaware. Invalid lies below Unaware, so a bad value counts as not aware.
    return GetAwarenessFromDpiAwarenessContext(context) > DpiAwareness::Unaware;
}

bool IsPerMonitorContext(DpiAwarenessContext context)
{
    return GetAwarenessFromDpiAwarenessContext(context) == DpiAwareness::PerMonitorAware;
}

unsigned GetPrimaryDpi()
{
    const unsigned dpi = GetMonitorDpi(GetPrimaryMonitor());
    return dpi != 0 ? dpi : kDefaultDpi;
}

bool AdjustForDpi(CRect* rect, std::uint32_t style, bool hasMenu, std::uint32_t exStyle,
    unsigned dpi)
{
    // The table's entry takes a pointer while the function called takes a reference, so null is
    // refused here before it is dereferenced.
    return rect != nullptr && AdjustWindowRectExForDpi(*rect, style, hasMenu, exStyle, dpi);
}

// Filled by position: the entries must stay in the order of CDpiApi's fields.
constexpr CDpiApi kDpiApi{
    &SetProcessDpiAwarenessContext,
    &SetThreadDpiAwarenessContext,
    &GetDpiForWindow,
    &GetWindowDpiAwarenessContext,
    &GetThreadDpiAwarenessContext,
    &GetAwarenessFromDpiAwarenessContext,
    &AdjustForDpi,
    &AreDpiAwarenessContextsEqual,
    &EnableNonClientDpiScaling,
    &GetSystemMetricsForDpi,
    &SetProcessDpiAwareness,
    &GetProcessDpiAwareness,
    &GetDpiForMonitor,
};

// The window's children and their descendants, each before its own children.
void CollectDescendants(CDesktop& desktop, const CWindowRecord& record,
    std::vector<WindowHandle>& descendants)
{
    // Listing each window before its own children means that walking the list backwards meets
    // children before parents; OnTopLevelPlaced uses both directions. The caller holds the
    // desktop's lock.
    for (const WindowHandle child : record.children)
    {
        descendants.push_back(child);
        if (const CWindowRecord* const childRecord = desktop.Find(child))
            CollectDescendants(desktop, *childRecord, descendants);
    }
}

} // namespace

int GetAwarenessFromDpiAwarenessContext(DpiAwarenessContext context)
{
    switch (context)
    {
    case DpiContext::Unaware:
    case DpiContext::UnawareGdiScaled:
        return DpiAwareness::Unaware;
    case DpiContext::SystemAware:
        return DpiAwareness::SystemAware;
    case DpiContext::PerMonitorAware:
    case DpiContext::PerMonitorAwareV2:
        return DpiAwareness::PerMonitorAware;
    default:
        return DpiAwareness::Invalid;
    }
}

bool AreDpiAwarenessContextsEqual(DpiAwarenessContext a, DpiAwarenessContext b)
{
    // Checking a is enough, since b must equal it. Two equal values that are no context, such as 0
    // and 0, are not equal here.
    return IsContext(a) && a == b;
}

DpiAwarenessContext GetThreadDpiAwarenessContext()
{
    return threadContext != 0 ? threadContext : processContext.load();
}

DpiAwarenessContext SetThreadDpiAwarenessContext(DpiAwarenessContext context)
{
    if (!IsContext(context))
        return 0;
    // This is the context in effect, perhaps the process's. Setting it again later gives the
    // thread a context of its own instead of making it follow the process.
    const DpiAwarenessContext previous = GetThreadDpiAwarenessContext();
    threadContext = context;
    return previous;
}

bool SetProcessDpiAwarenessContext(DpiAwarenessContext context)
{
    // The order matters: a value that is no context is refused before the exchange and does not
    // use up the one chance. The exchange returns the former flag, so of several threads racing
    // here one goes on.
    if (!IsContext(context) || isProcessContextSet.exchange(true))
        return false;
    processContext.store(context);
    return true;
}

HResult SetProcessDpiAwareness(int awareness)
{
    // Indexed by the awareness value, so the order must follow DpiAwareness; 2 gives
    // PerMonitorAware, not version 2. The range check below guards the index.
    constexpr DpiAwarenessContext kContexts[] = {
        DpiContext::Unaware, DpiContext::SystemAware, DpiContext::PerMonitorAware};
    if (awareness < DpiAwareness::Unaware || awareness > DpiAwareness::PerMonitorAware)
        return kInvalidArgument;
    // The context is valid by now, so a refusal means that the process's context was already set.
    return SetProcessDpiAwarenessContext(kContexts[awareness]) ? kOk : kAccessDenied;
}

HResult GetProcessDpiAwareness(void*, int* awareness)
{
    if (awareness == nullptr)
        return kInvalidArgument;
    *awareness = GetAwarenessFromDpiAwarenessContext(processContext.load());
    return kOk;
}

DpiAwarenessContext GetWindowDpiAwarenessContext(WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    return record != nullptr ? record->dpiContext : 0;
}

unsigned GetDpiForWindow(WindowHandle window)
{
    DpiAwarenessContext context = 0;
    unsigned topLevelDpi = kDefaultDpi;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        const CWindowRecord* record = desktop.Find(window);
        if (record == nullptr || desktop.IsRoot(window))
            return 0;
        // The context is the window's own, but the DPI comes from its top-level window, whose
        // record is the one OnTopLevelPlaced updates.
        context = record->dpiContext;
        while (!IsTopLevel(desktop, *record))
            record = desktop.Find(record->parent);
        topLevelDpi = record->dpi;
    }
    if (IsPerMonitorContext(context))
        return topLevelDpi;
    return IsAwareContext(context) ? GetPrimaryDpi() : kDefaultDpi;
}

HResult GetDpiForMonitor(MonitorHandle monitor, int, unsigned* dpiX, unsigned* dpiY)
{
    const unsigned dpi = GetMonitorDpi(monitor);
    // Checked before anything is written, so a failed call leaves both outputs as they were.
    if (dpi == 0 || dpiX == nullptr || dpiY == nullptr)
        return kInvalidArgument;
    *dpiX = dpi;
    *dpiY = dpi;
    return kOk;
}

bool EnableNonClientDpiScaling(WindowHandle window)
{
    return IsWindow(window);
}

bool IsThreadDpiAware()
{
    return IsAwareContext(GetThreadDpiAwarenessContext());
}

unsigned GetThreadViewDpiForWindow(WindowHandle window)
{
    if (IsAwareContext(GetThreadDpiAwarenessContext()))
        return kDefaultDpi;
    // Asks the monitor rather than the window's record, because OnTopLevelPlaced updates the
    // record for per-monitor windows only.
    const unsigned dpi = GetMonitorDpi(MonitorFromWindow(window, MonitorDefault::ToNearest));
    return dpi != 0 ? dpi : kDefaultDpi;
}

unsigned GetThreadViewDpiForPoint(CPoint physical)
{
    if (IsAwareContext(GetThreadDpiAwarenessContext()))
        return kDefaultDpi;
    const unsigned dpi = GetMonitorDpi(MonitorFromPoint(physical, MonitorDefault::ToPrimary));
    return dpi != 0 ? dpi : kDefaultDpi;
}

unsigned GetThreadViewDpiForPrimary()
{
    return IsAwareContext(GetThreadDpiAwarenessContext()) ? kDefaultDpi : GetPrimaryDpi();
}

int ScaleForDpi(int value, unsigned to, unsigned from)
{
    // A from of 0 returns the value unscaled instead of dividing by zero.
    if (to == from || from == 0)
        return value;
    // Working in double keeps a large product from overflowing an int. From 96 to 144, 101 gives
    // 151.5 and so 152, and -101 gives -152.
    return static_cast<int>(std::lround(static_cast<double>(value) * to / from));
}

const CDpiApi* GetDpiApi()
{
    return isDpiSupported.load() ? &kDpiApi : nullptr;
}

void SetDpiSupport(bool isSupported)
{
    isDpiSupported.store(isSupported);
}

void ResetDpiAwareness()
{
    // Clears the calling thread's context alone; other threads that set their own keep it.
    threadContext = 0;
    processContext.store(DpiContext::Unaware);
    isProcessContextSet.store(false);
}

void OnTopLevelPlaced(WindowHandle window)
{
    // Asked before the lock below, since MonitorFromWindow takes the desktop's lock itself.
    const unsigned newDpi = GetMonitorDpi(MonitorFromWindow(window, MonitorDefault::ToNearest));
    DpiAwarenessContext context = 0;
    unsigned oldDpi = 0;
    CRect rect;
    std::vector<WindowHandle> descendants;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        CWindowRecord* const record = desktop.Find(window);
        if (record == nullptr || !IsTopLevel(desktop, *record) || newDpi == 0 ||
            !IsPerMonitorContext(record->dpiContext) || record->dpi == newDpi)
            return;
        context = record->dpiContext;
        oldDpi = record->dpi;
        // Stored before any message goes out: a handler asking GetDpiForWindow gets the new DPI,
        // and one that moves the window on the same monitor does not start the round again.
        record->dpi = newDpi;
        rect = record->rect;
        CollectDescendants(desktop, *record, descendants);
    }
    const bool isVersion2 = context == DpiContext::PerMonitorAwareV2;
    // The model scales the window linearly unless a version 2 window answers its own size.
    CSize size{ScaleForDpi(rect.GetWidth(), newDpi, oldDpi),
        ScaleForDpi(rect.GetHeight(), newDpi, oldDpi)};
    if (isVersion2)
    {
        // Starts as the linear size, which the handler can read as a proposal; its answer counts
        // only if it returns nonzero.
        CSize answered = size;
        if (SendMessage(window, Msg::GetDpiScaledSize, newDpi, reinterpret_cast<LParam>(&answered)))
            size = answered;
        for (auto child = descendants.rbegin(); child != descendants.rend(); ++child)
            SendMessage(*child, Msg::DpiChangedBeforeParent, 0, 0);
    }
    // The top left corner stays and the size changes to the right and down: 800 × 600 at (100,
    // 50), going from 96 to 144 DPI, gives 100, 50, 1300, 950.
    CRect suggested{rect.left, rect.top, rect.left + size.width, rect.top + size.height};
    // The DPI goes in both words, one per axis: 144 gives 0x00900090. The rectangle is a
    // suggestion; nothing here moves the window, so that is left to the handler.
    SendMessage(window, Msg::DpiChanged, (static_cast<WParam>(newDpi) << 16) | newDpi,
        reinterpret_cast<LParam>(&suggested));
    if (isVersion2)
        for (const WindowHandle child : descendants)
            SendMessage(child, Msg::DpiChangedAfterParent, 0, 0);
}

} // namespace Platform
