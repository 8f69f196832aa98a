// The per-child placement options, with notification on every effective change.
#include "Mirren/Layout/LayoutOptions.h"

namespace Mirren::Layout
{

// The events provider is left out of the initialiser list on purpose: it starts empty here while
// the values come across whole, hasX and hasY included.
CLayoutOptions::CLayoutOptions(const CLayoutOptions& other) : values(other.values) {}

CLayoutOptions& CLayoutOptions::operator=(const CLayoutOptions& other)
{
    // The comparison covers hasX and hasY, so an unset x of 0 and an x set to 0 differ. Assigning
    // options without a position therefore takes back one that SetX or SetY had set.
    if (values == other.values)
        return *this;
    values = other.values;
    changedEvents.Notify();
    return *this;
}

template<typename T>
void CLayoutOptions::Store(T& member, T value)
{
    if (member == value)
        return;
    // The value is stored before the notification, so a listener that reads the options back sees
    // the new one.
    member = value;
    changedEvents.Notify();
}

void CLayoutOptions::SetVAlign(Core::Align::EVAlign vAlign)
{
    Store(values.vAlign, static_cast<int32_t>(vAlign));
}

void CLayoutOptions::SetHAlign(Core::Align::EHAlign hAlign)
{
    Store(values.hAlign, static_cast<int32_t>(hAlign));
}

void CLayoutOptions::SetX(int32_t newX)
{
    // Testing hasX as well lets SetX(0) on new options count as a change, although x is already 0.
    if (values.hasX && values.x == newX)
        return;
    values.x = newX;
    values.hasX = true;
    changedEvents.Notify();
}

void CLayoutOptions::SetY(int32_t newY)
{
    if (values.hasY && values.y == newY)
        return;
    values.y = newY;
    values.hasY = true;
    changedEvents.Notify();
}

void CLayoutOptions::SetWidthFraction(float fraction)
{
    // Widening a float to double is exact, so the getter's narrowing returns the same float.
    Store(values.widthFraction, static_cast<double>(fraction));
}

void CLayoutOptions::SetHeightFraction(float fraction)
{
    Store(values.heightFraction, static_cast<double>(fraction));
}

void CLayoutOptions::SetFlex(float newFlex)
{
    Store(values.flex, static_cast<double>(newFlex));
}

Core::Align::EVAlign CLayoutOptions::GetVAlign() const
{
    return static_cast<Core::Align::EVAlign>(values.vAlign);
}

Core::Align::EHAlign CLayoutOptions::GetHAlign() const
{
    return static_cast<Core::Align::EHAlign>(values.hAlign);
}

float CLayoutOptions::GetWidthFraction() const
{
    return static_cast<float>(values.widthFraction);
}

float CLayoutOptions::GetHeightFraction() const
{
    return static_cast<float>(values.heightFraction);
}

float CLayoutOptions::GetFlex() const
{
    return static_cast<float>(values.flex);
}

} // namespace Mirren::Layout
