// The editor of a plug-in as the plug-in internals hold it: the plug-in core owns and destroys it
// without knowing its implementation, the plug-in GUI's.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginStateObjects.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Geometry.h"

#include <cstdint>

namespace Platform
{
enum class WindowHandle : std::uint64_t;
}

namespace Mirren::Core
{
class IEventProvider;
}

namespace Mirren::GUI
{
class ICreatableWidget;
}

namespace Mirren::Audio::Plugin
{

class IPluginGUIConnections;

// Owned by the plug-in internals that receive it; created and destroyed on the GUI thread.
class IPluginGUI : public virtual IAudioPluginStateGUI
{
public:
    virtual void SetConnections(IPluginGUIConnections* connections) = 0;
    [[nodiscard]] virtual bool Open(Platform::WindowHandle parent) = 0;
    virtual void Close() = 0;
    [[nodiscard]] virtual bool SetScaleFactor(double scale) = 0;
    virtual void SetVisible(bool isVisible) = 0;
    virtual void SetRectangle(const Core::C2DRectangle& area) = 0;
    [[nodiscard]] virtual Core::C2DRectangle GetWindowRectangle() const = 0;
    [[nodiscard]] virtual Core::CCharString GetInfoText() const = 0;
    [[nodiscard]] virtual Platform::WindowHandle GetNativeHandle() const = 0;
    [[nodiscard]] virtual Core::IEventProvider* GetResizeRequestEvent() = 0;
    [[nodiscard]] virtual Core::IEventProvider* GetGUIChangedEvent() = 0;
    [[nodiscard]] virtual GUI::ICreatableWidget* GetSkinWidget() = 0;
    [[nodiscard]] virtual Core::IEventProvider* GetOpacityChangedEvent() = 0;
    virtual ~IPluginGUI() {}
};

} // namespace Mirren::Audio::Plugin
