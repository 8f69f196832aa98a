// The skin editor of a plug-in hosted in a slot: the skin shows the hosted plug-in's
// description, configurations and parameters, and the framework's host opens it as the plug-in's
// editor.
#pragma once

#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/Audio/PluginGUI/PluginEditorAdapter.h"

namespace Mirren::Audio::Plugin
{

class IAudioPlugin;

// A hosted editor (SetHostedEditorFlag): the skin's plug-in objects re-read their values on every
// tick. Lives and works on the GUI thread; the connected plug-in, not owned, stays alive until it
// is replaced or the editor goes.
class CPluginSkinEditor : public CAudioPluginSkinGUI
{
public:
    // plugin may be null (connected later); scale is the editor's scale factor.
    CPluginSkinEditor(IAudioPlugin* plugin, double scale);
    CPluginSkinEditor(const CPluginSkinEditor&) = delete;
    CPluginSkinEditor& operator=(const CPluginSkinEditor&) = delete;
    // Disconnects the plug-in before the editor adapter and the skin editor go.
    ~CPluginSkinEditor() override;

    // Connects the skin to plugin (null disconnects); the plug-in already connected changes
    // nothing.
    void SetPlugin(IAudioPlugin* plugin);
    [[nodiscard]] IAudioPlugin* GetPlugin() const noexcept { return connectedPlugin; }
    // This editor as the framework's host opens it.
    [[nodiscard]] IPluginEditor& GetEditor() noexcept { return editor; }

private:
    CPluginEditor editor{*this};
    IAudioPlugin* connectedPlugin = nullptr;
};

} // namespace Mirren::Audio::Plugin
