// Where the graph drawers put a normalised position on a row or column of pixels.
#pragma once

namespace Mirren::DataModel::GUIWidgets
{

// value + 0.5 truncated toward zero: positions just below -0.5 still land on pixel 0.
[[nodiscard]] inline int RoundToPixel(double value)
{
    return static_cast<int>(value + 0.5);
}

} // namespace Mirren::DataModel::GUIWidgets
