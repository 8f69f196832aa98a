// The window properties that lead from a native window back to its framework object, named per
// module, and the null-window mark that every module shares.
#pragma once

#include <cstdint>

namespace Platform
{
enum class WindowHandle : std::uint64_t;
}

namespace Mirren::GUI
{

class IWidgetBase;
class IWindow;

// Made unique to the module with MakeModuleUniqueName (NativeWindowFunctions.h).
inline constexpr const char* kWidgetPointerName = "_CWidgetBase::Ptr_";
inline constexpr const char* kWindowPointerName = "_CWindowBase::Ptr_";
// Not prefixed: every module sees every module's null-window mark.
inline constexpr const char* kNullWindowPropertyName = "_Mirren::GUI::IWindow::IsNullWindow_";

// The per-module property names, made once on first use. Any thread.
[[nodiscard]] const char* GetWidgetPropertyName();
[[nodiscard]] const char* GetWindowPropertyName();

// The object pointer stored under the property; null for a null or dead handle or when the
// property is missing. On the window's thread.
[[nodiscard]] void* GetObjectFromHandle(Platform::WindowHandle window, const char* propertyName);
// Stores the pointer, or removes the property for null. False for a dead handle, or a removal
// that found no property.
bool SetObjectProperty(Platform::WindowHandle window, const char* propertyName, void* object);

// The framework widget or top-level window of a native window of this module; null otherwise.
[[nodiscard]] IWidgetBase* GetWidgetFromHandle(Platform::WindowHandle window);
[[nodiscard]] IWindow* GetWindowFromHandle(Platform::WindowHandle window);
// Set when a widget or window attaches to its native window, cleared (null) when it detaches.
bool SetWidgetProperty(Platform::WindowHandle window, IWidgetBase* widget);
bool SetWindowProperty(Platform::WindowHandle window, IWindow* windowObject);

// Whether the window carries the null-window mark (of any module).
[[nodiscard]] bool IsNullWindow(Platform::WindowHandle window);
// Sets or removes the mark; false as SetObjectProperty.
bool SetNullWindow(Platform::WindowHandle window, bool isNullWindow);
// Whether the window is of the window system's message-only class "Message".
[[nodiscard]] bool IsMessageWindow(Platform::WindowHandle window);

} // namespace Mirren::GUI
