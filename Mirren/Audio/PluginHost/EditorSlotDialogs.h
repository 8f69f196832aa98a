// The slot's questions asked in a plug-in editor: the plug-in of a module that holds several in
// the drop-down dialog, a module that could not be loaded in the error box, both owned by the
// editor's window unless the slot names another owner.
#pragma once

#include "Mirren/Audio/PluginGUI/HostedSlotActionTypes.h"
#include "Mirren/Audio/PluginHost/PluginSlotDialogs.h"

#include <cstdint>

namespace Platform
{
enum class WindowHandle : std::uint64_t;
}

namespace Mirren::Audio::Plugin
{
class IPluginGUI;
}

namespace Mirren::Audio::PluginHost
{

// Added to the process's slot dialogs while it lives; the editor outlives it. GUI thread.
class CEditorSlotDialogs final : public IPluginSlotDialogs, public Plugin::IHostedSlotEditorService
{
public:
    explicit CEditorSlotDialogs(Plugin::IPluginGUI& editor);
    CEditorSlotDialogs(const CEditorSlotDialogs&) = delete;
    CEditorSlotDialogs& operator=(const CEditorSlotDialogs&) = delete;
    ~CEditorSlotDialogs() override;

    // The dialog always opens on the first item.
    [[nodiscard]] int ChooseItem(GUI::IWindow* owner, const char* title, const char* prompt,
                                 const std::vector<Core::CCharString>& items,
                                 int selected) override;
    void ShowError(GUI::IWindow* owner, const char* title, const char* text) override;

private:
    // owner's window, else the editor's (none while it is closed).
    [[nodiscard]] Platform::WindowHandle GetOwnerHandle(GUI::IWindow* owner) const;

    Plugin::IPluginGUI& editor;
};

} // namespace Mirren::Audio::PluginHost
