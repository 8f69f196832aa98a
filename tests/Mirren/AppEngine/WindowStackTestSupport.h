// The native child windows of a window in z-order, for the tests of deferred opening.
#pragma once

#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <vector>

namespace Mirren::AppEngine::Testing
{

// From the top of the z-order down.
inline std::vector<Platform::WindowHandle> StackedChildWindows(Platform::WindowHandle parent)
{
    std::vector<Platform::WindowHandle> stacked;
    for (Platform::WindowHandle at = Platform::GetWindow(parent, Platform::Gw::Child);
         at != Platform::kNoWindow; at = Platform::GetWindow(at, Platform::Gw::HwndNext))
        stacked.push_back(at);
    return stacked;
}

} // namespace Mirren::AppEngine::Testing
