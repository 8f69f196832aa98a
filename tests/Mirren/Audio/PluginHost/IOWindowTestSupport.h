// Finding the controls of the audio I/O window on the headless desktop.
#pragma once

#include "Platform/Controls.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

#include <string>
#include <vector>

namespace Mirren::Audio::PluginHost::IOWindowTesting
{

// The window's children of a class (and, for buttons, a text), in the order they were made.
inline std::vector<Platform::WindowHandle>
IOWindowChildren(Platform::WindowHandle window, const char* className, const char* text = nullptr)
{
    std::vector<Platform::WindowHandle> children;
    for (Platform::WindowHandle child = Platform::GetWindow(window, Platform::Gw::Child);
         child != Platform::kNoWindow; child = Platform::GetWindow(child, Platform::Gw::HwndNext))
    {
        if (Platform::GetClassName(child) == className &&
            (text == nullptr || Platform::GetWindowText(child) == text))
            children.push_back(child);
    }
    // The window system lists the newest child first.
    return {children.rbegin(), children.rend()};
}

// The lists: the inputs count, the outputs count, then the input channels and the output
// channels.
inline Platform::WindowHandle IOWindowList(Platform::WindowHandle window, size_t index)
{
    const std::vector<Platform::WindowHandle> lists =
        IOWindowChildren(window, Platform::kComboBoxClass);
    return index < lists.size() ? lists[index] : Platform::kNoWindow;
}

} // namespace Mirren::Audio::PluginHost::IOWindowTesting
