// Opens a fine-edit dialog over the harness's window as its openers do, and checks its size.
#pragma once

#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Window.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

namespace Corvex::Testing
{

// Hidden, owned by the harness's window, placed, shown; false when the window was not made.
inline bool OpenFineEditDialog(Mirren::GUI::CWindow& dialog, CLightWidgetHarness& harness)
{
    dialog.SetVisible(false);
    if (!dialog.Create(harness.GetWindow().GetNativeHandle()))
        return false;
    dialog.SetPosition({300, 200});
    dialog.SetVisible(true);
    CLightWidgetHarness::Pump();
    return true;
}

// The dialog's client area and its box both measure 110 x 23.
inline void ExpectClientAreaIsTheBox(Platform::WindowHandle dialog, Platform::WindowHandle box)
{
    Platform::CRect client;
    Platform::GetClientRect(dialog, client);
    Platform::CRect boxFrame;
    Platform::GetWindowRect(box, boxFrame);
    EXPECT_EQ(client.GetWidth(), 110);
    EXPECT_EQ(client.GetHeight(), 23);
    EXPECT_EQ(boxFrame.GetWidth(), 110);
    EXPECT_EQ(boxFrame.GetHeight(), 23);
}

} // namespace Corvex::Testing
