// The line patterns a skin may ask of a graph drawer. Drawers store the style and draw every line
// solid.
#pragma once

#include <cstdint>

namespace Mirren::DataModel::GUIWidgets
{

enum EPenStyle : std::int32_t
{
    kPenSolid = 0,
    kPenDash = 1,
    kPenDot = 2,
    kPenDashDot = 3,
    kPenDashDotDot = 4,
};

} // namespace Mirren::DataModel::GUIWidgets
