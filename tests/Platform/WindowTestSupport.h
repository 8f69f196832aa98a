// What the window-system tests share: a fresh headless desktop per test and a registered class
// whose windows run the default procedure.
#pragma once

#include "Platform/DefaultProcedure.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Module.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"

#include <gtest/gtest.h>

namespace Platform::Testing
{

inline constexpr const char* kPlainClass = "PlainTestWindow";

// A window of the plain class on the calling thread, shown or not by its style.
inline WindowHandle MakeTestWindow(std::uint32_t style, WindowHandle parent, const CRect& rect = {})
{
    return CreateWindowEx(0, kPlainClass, "", style, rect.left, rect.top, rect.GetWidth(),
        rect.GetHeight(), parent, 0, GetThisModule(), nullptr);
}

class CWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Headless::Reset();
        CWindowClass plain;
        plain.procedure = &DefWindowProc;
        plain.module = GetThisModule();
        plain.name = kPlainClass;
        ASSERT_TRUE(RegisterClass(plain));
    }

    void TearDown() override { Headless::Reset(); }

    static WindowHandle MakeWindow(std::uint32_t style, WindowHandle parent, const CRect& rect = {})
    {
        return MakeTestWindow(style, parent, rect);
    }
};

} // namespace Platform::Testing
