// The hosted plug-in's skin editor: its connection record filled from the plug-in and its
// processor.
#include "Mirren/Audio/PluginGUI/PluginSkinEditor.h"

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"

namespace Mirren::Audio::Plugin
{

CPluginSkinEditor::CPluginSkinEditor(IAudioPlugin* plugin, double scale)
{
    SetHostedEditorFlag(true);
    static_cast<void>(SetScaleFactor(scale));
    SetPlugin(plugin);
}

CPluginSkinEditor::~CPluginSkinEditor()
{
    SetConnections(nullptr);
    connectedPlugin = nullptr;
}

void CPluginSkinEditor::SetPlugin(IAudioPlugin* plugin)
{
    if (plugin == connectedPlugin)
        return;
    connectedPlugin = plugin;
    if (plugin == nullptr)
    {
        SetConnections(nullptr);
        return;
    }
    // The skin editor keeps a copy of the record; the entries not filled keep their defaults.
    CGUIConnections objects;
    objects.productInfo = plugin->GetProductInfo();
    if (IAudioProcessor* processor = plugin->GetAudioProcessor(); processor != nullptr)
    {
        objects.ioConfigurations = processor->GetProcessInfo();
        objects.inputParameters = processor->GetParameters();
    }
    SetConnections(&objects);
}

} // namespace Mirren::Audio::Plugin
