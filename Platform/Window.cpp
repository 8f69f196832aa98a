// Making and destroying windows in the model's message order.
#include "Platform/Window.h"

#include "Platform/Desktop.h"
#include "Platform/Display.h"
#include "Platform/Dpi.h"
#include "Platform/DropTargetRegistry.h"
#include "Platform/Frame.h"
#include "Platform/InputState.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Styles.h"
#include "Platform/ThreadQueue.h"
#include "Platform/WindowTree.h"

#include <algorithm>

namespace Platform
{

namespace
{

// Caller holds the desktop lock. The class of that name and module, or the system's one.
std::shared_ptr<const CWindowClassRecord> FindClassForWindow(CDesktop& desktop,
    const char* name, ModuleHandle module)
{
    std::shared_ptr<const CWindowClassRecord> fallback;
    for (const auto& windowClass : desktop.classes)
    {
        if (windowClass->name != name)
            continue;
        if (windowClass->module == module)
            return windowClass;
        if (windowClass->module == nullptr)
            fallback = windowClass;
    }
    return fallback;
}

// Caller holds the desktop lock. Where a new window hangs: its parent and owner; false when the
// parent it names is not a window.
bool ResolveParent(CDesktop& desktop, std::uint32_t style, WindowHandle given,
    WindowHandle& parent, WindowHandle& owner)
{
    owner = kNoWindow;
    if (given == kMessageParent)
    {
        parent = desktop.GetMessageRoot();
        return true;
    }
    if ((style & Style::Child) != 0)
    {
        parent = given;
        return desktop.Find(given) != nullptr;
    }
    parent = desktop.GetDesktopRoot();
    if (given == kNoWindow)
        return true;
    const CWindowRecord* record = desktop.Find(given);
    // The owner of a top-level window is always a top-level window.
    while (record != nullptr && !IsTopLevel(desktop, *record))
        record = desktop.Find(record->parent);
    if (record == nullptr)
        return false;
    owner = desktop.IsRoot(record->handle) ? kNoWindow : record->handle;
    return true;
}

WindowHandle AddWindow(std::uint32_t exStyle, const char* className, std::uint32_t style,
    const CRect& rect, WindowHandle parent, std::uintptr_t menu, ModuleHandle module)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    auto windowClass = FindClassForWindow(desktop, className, module);
    if (windowClass == nullptr)
        return kNoWindow;
    auto record = std::make_unique<CWindowRecord>();
    if (!ResolveParent(desktop, style, parent, record->parent, record->owner))
        return kNoWindow;
    record->procedure = windowClass->procedure;
    record->windowClass = std::move(windowClass);
    record->queue = GetCurrentQueue();
    record->module = module;
    record->id = menu;
    // Shown only once made, as ShowWindow does.
    record->style = style & ~Style::Visible;
    record->exStyle = exStyle;
    record->rect = rect;
    record->dpiContext = GetThreadDpiAwarenessContext();
    const WindowHandle window = desktop.Add(std::move(record));
    // The monitor a top-level window starts on is the DPI it is at.
    if (const unsigned dpi = GetMonitorDpi(MonitorFromWindow(window, MonitorDefault::ToNearest));
        dpi != 0)
        desktop.Find(window)->dpi = dpi;
    return window;
}

// Marks the window and its descendants as being destroyed and returns the top-level windows it
// owns; false when it is not a live window of this thread or already being destroyed.
bool BeginDestruction(WindowHandle window, std::vector<WindowHandle>& owned)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    CWindowRecord* const record = desktop.Find(window);
    if (record == nullptr || desktop.IsRoot(window) || record->isDestroying ||
        record->queue->GetThreadId() != GetCurrentThreadIdValue())
        return false;
    std::vector<WindowHandle> pending{window};
    while (!pending.empty())
    {
        CWindowRecord* const current = desktop.Find(pending.back());
        pending.pop_back();
        current->isDestroying = true;
        pending.insert(pending.end(), current->children.begin(), current->children.end());
    }
    for (const WindowHandle candidate : desktop.GetAllWindows())
        if (desktop.Find(candidate)->owner == window)
            owned.push_back(candidate);
    return true;
}

std::vector<WindowHandle> GetChildrenNow(WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    return record != nullptr ? record->children : std::vector<WindowHandle>();
}

void SendDestroyToTree(WindowHandle window)
{
    SendMessage(window, Msg::Destroy, 0, 0);
    for (const WindowHandle child : GetChildrenNow(window))
        SendDestroyToTree(child);
}

void SendNcDestroyToTree(WindowHandle window)
{
    for (const WindowHandle child : GetChildrenNow(window))
        SendNcDestroyToTree(child);
    SendMessage(window, Msg::NcDestroy, 0, 0);
    RevokeDropTargetOfDestroyedWindow(window);
    // Taken before the window table's lock: the input state's lock comes first.
    ForgetWindowInput(window);
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    if (const CWindowRecord* const record = desktop.Find(window))
        record->queue->ForgetWindow(window);
    desktop.Remove(window);
}

} // namespace

WindowHandle CreateWindowEx(std::uint32_t exStyle, const char* className,
    const char* windowName, std::uint32_t style, int x, int y, int width, int height,
    WindowHandle parent, std::uintptr_t menu, ModuleHandle module, void* createParams)
{
    if (className == nullptr)
        return kNoWindow;
    const CRect rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // An unaware thread places windows in 96-DPI units: of the parent's monitor for a child, of
    // the primary monitor for a top-level window.
    const bool isChild = (style & Style::Child) != 0 && IsWindow(parent);
    const unsigned viewDpi =
        isChild ? GetThreadViewDpiForWindow(parent) : GetThreadViewDpiForPrimary();
    const auto toPhysical = [viewDpi](int value)
    { return ScaleForDpi(value, viewDpi, kDefaultDpi); };
    const CRect physical{toPhysical(x), toPhysical(y), toPhysical(x) + toPhysical(rect.GetWidth()),
        toPhysical(y) + toPhysical(rect.GetHeight())};
    const WindowHandle window =
        AddWindow(exStyle, className, style, physical, parent, menu, module);
    if (window == kNoWindow)
        return kNoWindow;
    CCreateRecord creation;
    creation.lpCreateParams = createParams;
    creation.module = module;
    creation.menu = menu;
    creation.parent = parent;
    creation.x = x;
    creation.y = y;
    creation.width = rect.GetWidth();
    creation.height = rect.GetHeight();
    creation.style = style;
    creation.name = windowName != nullptr ? windowName : "";
    creation.className = className;
    creation.exStyle = exStyle;
    const auto creationParam = reinterpret_cast<LParam>(&creation);
    if (SendMessage(window, Msg::NcCreate, 0, creationParam) == 0)
    {
        // Refused before it was created: only the last message reaches it.
        if (IsWindow(window))
            SendNcDestroyToTree(window);
        return kNoWindow;
    }
    if (!IsWindow(window))
        return kNoWindow;
    if (SendMessage(window, Msg::Create, 0, creationParam) == -1)
    {
        DestroyWindow(window);
        return kNoWindow;
    }
    const CRect area = GetClientAreaOf(window);
    SendMessage(window, Msg::Size, 0, MakeLParam(area.GetWidth(), area.GetHeight()));
    SendMessage(window, Msg::Move, 0,
        MakeLParam(physical.left + area.left, physical.top + area.top));
    if ((style & Style::Visible) != 0)
        ShowWindow(window, Show::Show);
    return IsWindow(window) ? window : kNoWindow;
}

bool DestroyWindow(WindowHandle window)
{
    std::vector<WindowHandle> owned;
    if (!BeginDestruction(window, owned))
        return false;
    for (const WindowHandle ownedWindow : owned)
        DestroyWindow(ownedWindow);
    SendDestroyToTree(window);
    SendNcDestroyToTree(window);
    return true;
}

bool IsWindow(WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    return desktop.Find(window) != nullptr;
}

WindowHandle GetDesktopWindow()
{
    return CDesktop::Get().GetDesktopRoot();
}

} // namespace Platform
