// The editor of a plug-in as the window that hosts it drives it: opened inside one of the
// window's children, given time regularly, closed; its size followed through the size face.
#pragma once

#include "Mirren/DataModel/2DSize.h"

#include <cstdint>

namespace Platform
{
enum class WindowHandle : std::uint64_t;
}

namespace Mirren::Audio::Plugin
{

// Reached through IAudioPlugin::GetEditor and owned by the plug-in; every call comes from the
// GUI thread.
class IPluginEditor : public virtual Graphics::IConst2DSize
{
public:
    // Opens the editor inside parent, closing it first when it is open. False when it could not
    // be opened.
    [[nodiscard]] virtual bool Open(Platform::WindowHandle parent) = 0;
    // Closes an open editor; nothing happens when it is closed.
    virtual void Close() = 0;
    // Draws at scale (1.0 at 96 DPI). False when the editor keeps the scale it draws at, as
    // hosted editors do.
    [[nodiscard]] virtual bool SetScale(double scale) = 0;
    // Gives the editor time; called regularly by the hosting window.
    virtual void Idle() = 0;
    virtual ~IPluginEditor() {}
};

} // namespace Mirren::Audio::Plugin
