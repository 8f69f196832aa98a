// Where the default skin's editor, at 100 % zoom, shows the controls the editor tests click:
// the page tabs, the header's PRESETS button and NICKNAME box, and bus 1's TO HOST box and
// send PORT field on the Network page.
#pragma once

#include "Mirren/Core/Geometry.h"

namespace PluginsFilters::Testing
{

// The tabs' row and the middle of tab page (the pages are numbered from 0).
constexpr int kTabsY = 63;
constexpr int TabX(int page)
{
    constexpr int kTabWidth = 150;
    return kTabWidth * page + kTabWidth / 2;
}

constexpr Mirren::Core::C2DPoint kPresetsButton{696, 24};
constexpr Mirren::Core::C2DPoint kNicknameBox{280, 29};
// On the Network page (page 1).
constexpr Mirren::Core::C2DPoint kBusOneHostBox{270, 155};
constexpr Mirren::Core::C2DPoint kBusOnePortField{391, 155};

} // namespace PluginsFilters::Testing
