// Object pointers held directly in the window system's named properties.
#include "Mirren/GUI/WindowProperties.h"

#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"

namespace Mirren::GUI
{

namespace
{

// Links native windows to framework objects by storing raw pointers as named window properties.
// The typed getters and setters pair a property name with GetObjectFromHandle and
// SetObjectProperty, and the null-window mark takes the same path under a name shared between
// modules. Nothing here owns or deletes the objects.
constexpr const char* kMessageClassName = "Message";

// What the null-window mark points to: only its presence matters.
const char kNullWindowMarker = 0;

} // namespace

const char* GetWidgetPropertyName()
{
    // Initialised once even when threads race here, and kept so that the returned pointer stays
    // valid after the call.
    static const Core::CCharString name = MakeModuleUniqueName(kWidgetPointerName);
    return name.c_str();
}

const char* GetWindowPropertyName()
{
    static const Core::CCharString name = MakeModuleUniqueName(kWindowPointerName);
    return name.c_str();
}

void* GetObjectFromHandle(Platform::WindowHandle window, const char* propertyName)
{
    if (window == Platform::kNoWindow || !Platform::IsWindow(window))
        return nullptr;
    return Platform::GetProp(window, propertyName);
}

bool SetObjectProperty(Platform::WindowHandle window, const char* propertyName, void* object)
{
    if (object != nullptr)
        return Platform::SetProp(window, propertyName, object);
    return Platform::RemoveProp(window, propertyName) != nullptr;
}

IWidgetBase* GetWidgetFromHandle(Platform::WindowHandle window)
{
    // The cast from void* holds only because SetWidgetProperty converts to IWidgetBase* before
    // storing. A pointer of a derived type stored directly could have a different address.
    return static_cast<IWidgetBase*>(GetObjectFromHandle(window, GetWidgetPropertyName()));
}

IWindow* GetWindowFromHandle(Platform::WindowHandle window)
{
    return static_cast<IWindow*>(GetObjectFromHandle(window, GetWindowPropertyName()));
}

bool SetWidgetProperty(Platform::WindowHandle window, IWidgetBase* widget)
{
    return SetObjectProperty(window, GetWidgetPropertyName(), widget);
}

bool SetWindowProperty(Platform::WindowHandle window, IWindow* windowObject)
{
    return SetObjectProperty(window, GetWindowPropertyName(), windowObject);
}

bool IsNullWindow(Platform::WindowHandle window)
{
    return GetObjectFromHandle(window, kNullWindowPropertyName) != nullptr;
}

bool SetNullWindow(Platform::WindowHandle window, bool isNullWindow)
{
    // The marker needs a real address because SetObjectProperty takes null as a request to remove.
    // The const_cast only fits the parameter type; the character is never written.
    void* const marker = isNullWindow ? const_cast<char*>(&kNullWindowMarker) : nullptr;
    return SetObjectProperty(window, kNullWindowPropertyName, marker);
}

bool IsMessageWindow(Platform::WindowHandle window)
{
    return Platform::GetClassName(window) == kMessageClassName;
}

} // namespace Mirren::GUI
