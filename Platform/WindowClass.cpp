// The class table of the desktop.
#include "Platform/WindowClass.h"

#include "Platform/Desktop.h"

#include <algorithm>

namespace Platform
{

namespace
{

// Caller holds the desktop lock.
std::shared_ptr<CWindowClassRecord> FindClass(CDesktop& desktop, const char* name,
    ModuleHandle module)
{
    // The name alone does not identify a class: two modules may each register the same name, so
    // both must match. A null module finds only classes registered with a null module; there is no
    // fallback here.
    for (const auto& windowClass : desktop.classes)
        if (windowClass->module == module && windowClass->name == name)
            return windowClass;
    // The result is a shared pointer, so a caller's copy keeps the record alive even after the
    // table drops it.
    return nullptr;
}

} // namespace

bool RegisterClass(const CWindowClass& windowClass)
{
    if (windowClass.name == nullptr || *windowClass.name == '\0' ||
        windowClass.procedure == nullptr)
        return false;
    CDesktop& desktop = CDesktop::Get();
    // One lock covers both the search and the push_back. Released in between, two threads could
    // each find no duplicate and both add the same class.
    const std::lock_guard lock(desktop.mutex);
    if (FindClass(desktop, windowClass.name, windowClass.module) != nullptr)
        return false;
    auto record = std::make_shared<CWindowClassRecord>();
    record->name = windowClass.name;
    record->module = windowClass.module;
    record->style = windowClass.style;
    record->procedure = windowClass.procedure;
    record->background = windowClass.background;
    record->cursor = windowClass.cursor;
    desktop.classes.push_back(std::move(record));
    return true;
}

bool UnregisterClass(const char* name, ModuleHandle module)
{
    if (name == nullptr)
        return false;
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    // A copy of the pointer, not a reference into the table: std::erase below compares against it
    // while it shifts the table's elements.
    const auto windowClass = FindClass(desktop, name, module);
    if (windowClass == nullptr)
        return false;
    // The two roots are added by hand, since they too are made of a class and must keep it
    // registered.
    auto windows = desktop.GetAllWindows();
    windows.push_back(desktop.GetDesktopRoot());
    windows.push_back(desktop.GetMessageRoot());
    // Compares record pointers, not names, so windows of another module's class with the same name
    // do not block the removal.
    const bool isInUse = std::any_of(windows.begin(), windows.end(),
        [&](WindowHandle w) { return desktop.Find(w)->windowClass == windowClass; });
    if (isInUse)
        return false;
    std::erase(desktop.classes, windowClass);
    return true;
}

bool GetClassInfo(const char* name, ModuleHandle module, CWindowClass& windowClass)
{
    if (name == nullptr)
        return false;
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const auto found = FindClass(desktop, name, module);
    if (found == nullptr)
        return false;
    // Fields are written only once the class is found; after a false return the caller's structure
    // is as it was.
    windowClass.style = found->style;
    windowClass.procedure = found->procedure;
    windowClass.module = found->module;
    windowClass.background = found->background;
    windowClass.cursor = found->cursor;
    // The caller's own pointer is handed back, so it is valid only as long as the string passed
    // in.
    windowClass.name = name;
    return true;
}

std::string GetClassName(WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    // The text is returned by value, made while the lock is held, so the result outlives the
    // window and its class.
    return record != nullptr ? record->windowClass->name : std::string();
}

std::uint32_t GetClassStyle(WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    // Styles come from the record shared by all windows of the class, unlike the window's own
    // styles in its record.
    return record != nullptr ? record->windowClass->style : 0;
}

std::uintptr_t GetClassBackground(WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    // 0 also comes back for a live window whose class was registered without a background.
    return record != nullptr ? record->windowClass->background : 0;
}

CursorHandle GetClassCursor(WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    return record != nullptr ? record->windowClass->cursor : kNoCursor;
}

} // namespace Platform
