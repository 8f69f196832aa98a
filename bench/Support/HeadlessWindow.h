// A shown top-level window on a fresh headless desktop, for the benchmarks that paint or drive
// controls there.
#pragma once

#include "Platform/DefaultProcedure.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Module.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"

namespace BenchSupport
{

// Resets the headless desktop and shows a popup of a plain class of that name (registered the
// first time) at the screen's corner; kNoWindow when it cannot be made.
inline Platform::WindowHandle MakeHeadlessTopLevel(const char* className, int width, int height)
{
    Platform::Headless::Reset();
    Platform::CWindowClass plain;
    plain.procedure = &Platform::DefWindowProc;
    plain.module = Platform::GetThisModule();
    plain.name = className;
    (void)Platform::RegisterClass(plain);
    return Platform::CreateWindowEx(0, className, "",
        Platform::Style::Popup | Platform::Style::Visible, 0, 0, width, height,
        Platform::kNoWindow, 0, Platform::GetThisModule(), nullptr);
}

} // namespace BenchSupport
