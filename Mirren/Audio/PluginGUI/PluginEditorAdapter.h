// A plug-in GUI shown by the framework's own plug-in host: the GUI seen as the editor the host
// opens in one of its windows, gives time and closes. The plug-in core gets one over the GUI of
// its internals through the editor provider this library registers (SkinEditorProvider.cpp).
#pragma once

#include "Mirren/Audio/Plugin/PluginGUI.h"
#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/Core/EventProvider.h"

namespace Mirren::Audio::Plugin
{

// Never owns the GUI, which outlives it; every call comes from the GUI thread.
class CPluginEditor final : public virtual IPluginEditor
{
public:
    explicit CPluginEditor(IPluginGUI& gui) noexcept : gui(gui) {}
    CPluginEditor(const CPluginEditor&) = delete;
    CPluginEditor& operator=(const CPluginEditor&) = delete;

    [[nodiscard]] IPluginGUI& GetGUI() const noexcept { return gui; }

    // The size of the GUI's window as it is now (empty while closed).
    [[nodiscard]] Core::C2DSize GetSize() const override
    {
        const Core::C2DRectangle area = gui.GetWindowRectangle();
        return {area.width, area.height};
    }
    // The GUI's resize requests; a GUI without them gives an event that never fires.
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override
    {
        Core::IEventProvider* const events = gui.GetResizeRequestEvent();
        return events != nullptr ? *events : noSizeEvents;
    }

    // The GUI is made visible even when it could not open in parent, so that what it could
    // build still shows; the answer is the opening's.
    [[nodiscard]] bool Open(Platform::WindowHandle parent) override
    {
        const bool isOpen = gui.Open(parent);
        gui.SetVisible(true);
        return isOpen;
    }
    void Close() override { gui.Close(); }
    [[nodiscard]] bool SetScale(double scale) override { return gui.SetScaleFactor(scale); }
    // The GUI runs on its own timers.
    void Idle() override {}

private:
    IPluginGUI& gui;
    Core::CEventProvider noSizeEvents;
};

} // namespace Mirren::Audio::Plugin
