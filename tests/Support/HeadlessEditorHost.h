// A host's window for a plug-in's skin editor on the headless desktop: frameless and shown at the
// screen's corner, the editor opened in it as an editor view opens it in a host's window, and
// the time and clicks that drive it.
#pragma once

#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Styles.h"

namespace Corvex::Testing
{

class CHeadlessEditorHostWindow final : public Mirren::GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(owner, {"::_Corvex_HeadlessEditorHostClass_", 0,
                                          Platform::Style::Popup | Platform::Style::Visible, 0});
    }
};

// Makes host at the screen's corner with the size given and opens editor in it, then shows it
// (open, then shown, as the view does); false when the host or the editor's window is not made.
// The caller lets the editor's first paint happen.
inline bool OpenEditorInHost(Mirren::Audio::Plugin::CAudioPluginSkinGUI& editor,
                             CHeadlessEditorHostWindow& host, const Mirren::Core::C2DSize& size)
{
    host.SetPosition({0, 0});
    host.SetSize(size);
    if (!host.Create(Platform::kNoWindow) || !editor.Open(host.GetNativeHandle()))
        return false;
    editor.SetVisible(true);
    return true;
}

// Time for an editor's timers and its model's refresh: ticks steps of 60 ms on the desktop's
// clock, each served.
inline void AdvanceEditorTime(int ticks)
{
    for (int tick = 0; tick < ticks; ++tick)
    {
        Platform::Headless::AdvanceClock(60);
        Platform::Headless::Pump();
    }
}

// A left click at that point of the screen (an editor at the screen's corner: of the editor).
inline void LeftClickOnScreen(int x, int y)
{
    Platform::Headless::MouseMove(x, y);
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
}

} // namespace Corvex::Testing
