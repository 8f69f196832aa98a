// What the GUI core's tests share: a fresh headless desktop per test, a plain window class whose
// windows run the default procedure, and a way to make its windows.
#pragma once

#include "Platform/DefaultProcedure.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Module.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"

#include <gtest/gtest.h>

namespace Mirren::GUI::Testing
{

inline constexpr const char* kPlainGuiTestClass = "PlainGuiTestWindow";

class CGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        Platform::CWindowClass plain;
        plain.procedure = &Platform::DefWindowProc;
        plain.module = Platform::GetThisModule();
        plain.name = kPlainGuiTestClass;
        ASSERT_TRUE(Platform::RegisterClass(plain));
    }

    void TearDown() override { Platform::Headless::Reset(); }

    // The desktop's one monitor becomes a primary one at 144 DPI, 1920 x 1080 units of 96 DPI.
    static void UseOneMonitorAt144Dpi()
    {
        Platform::Headless::RemoveMonitors();
        Platform::Headless::AddMonitor({0, 0, 2880, 1620}, 144);
    }

    // A window of the plain class made by the calling thread in its current context.
    static Platform::WindowHandle MakeWindow(std::uint32_t style, Platform::WindowHandle parent,
        int x, int y, int width, int height, std::uint32_t exStyle = 0)
    {
        return Platform::CreateWindowEx(exStyle, kPlainGuiTestClass, "", style, x, y, width,
            height, parent, 0, Platform::GetThisModule(), nullptr);
    }
};

} // namespace Mirren::GUI::Testing
