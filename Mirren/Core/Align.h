// Where a block sits inside the space it is given, across and down: layout cells align their
// children and their content with these, and skins set them by number (0, 1, 2).
#pragma once

#include <cstdint>

namespace Mirren::Core::Align
{

enum EHAlign : int32_t
{
    kLeft = 0,
    kHCenter = 1,
    kRight = 2,
};

enum EVAlign : int32_t
{
    kTop = 0,
    kVCenter = 1,
    kBottom = 2,
};

} // namespace Mirren::Core::Align
