// Where a slot's editor window goes: the position the skin stores in its two position parameters
// (screen pixels; 9999999 for none), kept on the virtual screen, or the centre when none is
// stored; and the user's moves written back into those parameters.
#pragma once

#include "Mirren/Audio/PluginHost/ParameterListener.h"

#include <cstdint>

namespace Mirren::Core
{
class ICommand;
} // namespace Mirren::Core

namespace Mirren::GUI
{
class IWindow;
} // namespace Mirren::GUI

namespace Mirren::Audio::PluginHost
{

// A stored coordinate meaning "no stored position".
inline constexpr int32_t kNoStoredPosition = 9999999;

// Rounded half away from zero, limited to the int32 range; NaN reads as no stored position.
[[nodiscard]] int32_t ReadStoredCoordinate(double value) noexcept;

// GUI thread only. Null parameters stand for unbound ids.
class CEditorWindowPlacement
{
public:
    // The horizontal parameter is bound and neither bound parameter holds 9999999.
    [[nodiscard]] bool HasStoredPosition() const;
    // Moves the window to the stored position, pulled onto the virtual screen, or centres it
    // when a bound coordinate is 9999999; a window already there is not moved. The listener (may
    // be null) is taken off the window's move events meanwhile.
    void Place(GUI::IWindow& window, Core::ICommand* movedListener) const;
    // The window's position into the bound parameters, each inside its own gesture; their
    // change reactions meanwhile find no parameter here, so Place does not move the window back.
    void StorePosition(const GUI::IWindow& window);

    HostedParameter* horizontal = nullptr;
    HostedParameter* vertical = nullptr;
};

} // namespace Mirren::Audio::PluginHost
