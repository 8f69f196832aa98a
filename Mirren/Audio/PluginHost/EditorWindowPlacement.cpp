/*
 * Moves an editor window to the position held by two double-valued parameters, and writes the
 * window's position back into them. Place turns the parameters into whole pixels through
 * ReadStoredCoordinate and compares the result with where the window is before touching it.
 * StorePosition goes the other way and takes the parameters out of the object while their events
 * run, so both directions share the same two pointers without feeding each other.
 */
#include "Mirren/Audio/PluginHost/EditorWindowPlacement.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/Window.h"
#include "Mirren/GUI/WindowGeometry.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Mirren::Audio::PluginHost
{

int32_t ReadStoredCoordinate(double value) noexcept
{
    // NaN compares false with both limits below and would reach the cast, whose result would then
    // be undefined.
    if (std::isnan(value))
        return kNoStoredPosition;
    constexpr double kLowest = std::numeric_limits<int32_t>::min();
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    const double rounded = std::round(value); // half away from zero
    // The limits come before the cast because converting an out-of-range double is undefined: 3e9
    // gives 2147483647, while -2.5 rounds to -3 and is cast.
    if (rounded <= kLowest)
        return std::numeric_limits<int32_t>::min();
    if (rounded >= kHighest)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

bool CEditorWindowPlacement::HasStoredPosition() const
{
    if (horizontal == nullptr || ReadStoredCoordinate(horizontal->GetValue()) == kNoStoredPosition)
        return false;
    return vertical == nullptr || ReadStoredCoordinate(vertical->GetValue()) != kNoStoredPosition;
}

void CEditorWindowPlacement::Place(GUI::IWindow& window, Core::ICommand* movedListener) const
{
    const Core::C2DPoint current = window.GetPosition();
    // An axis without a parameter keeps the window's present coordinate.
    Core::C2DPoint target = current;
    if (horizontal != nullptr)
        target.x = ReadStoredCoordinate(horizontal->GetValue());
    if (vertical != nullptr)
        target.y = ReadStoredCoordinate(vertical->GetValue());
    // Without this condition 9999999 would be pulled onto the screen like a real coordinate, and
    // the centring branch below would not be reached.
    if (HasStoredPosition())
        target = GUI::KeepOnVirtualScreen(Core::C2DRectangle{target, window.GetSize()});
    if (target == current)
        return;
    if (movedListener != nullptr)
        window.GetMoveEvents().RemoveListener(*movedListener);
    if (target.x == kNoStoredPosition || target.y == kNoStoredPosition)
        GUI::CenterWindow(window);
    else
        window.SetPosition(target);
    if (movedListener != nullptr)
        window.GetMoveEvents().AddListener(*movedListener);
}

void CEditorWindowPlacement::StorePosition(const GUI::IWindow& window)
{
    const Core::C2DPoint position = window.GetPosition();
    HostedParameter* const x = std::exchange(horizontal, nullptr);
    HostedParameter* const y = std::exchange(vertical, nullptr);
    for (const auto& [parameter, value] : {std::pair{x, position.x}, std::pair{y, position.y}})
    {
        if (parameter == nullptr)
            continue;
        parameter->BeginCapture();
        parameter->SetValue(static_cast<double>(value));
        parameter->EndCapture();
    }
    horizontal = x;
    vertical = y;
}

} // namespace Mirren::Audio::PluginHost
