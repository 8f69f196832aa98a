// The editor provider of the plug-ins the plug-in core builds: the skin editor the registered
// creator makes, and the editor adapter the framework's own host opens over it.
#include "Mirren/Audio/Plugin/PluginEditorProvider.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUICreator.h"
#include "Mirren/Audio/PluginGUI/CustomPluginGUI.h"
#include "Mirren/Audio/PluginGUI/PluginEditorAdapter.h"

#include <new>

namespace Mirren::Audio::Plugin
{

namespace
{

class CSkinEditorProvider final : public IPluginEditorProvider
{
public:
    [[nodiscard]] IPluginGUI* CreateGUI() const override { return CreateAudioPluginSkinGUI(); }
    [[nodiscard]] IPluginEditor* CreateEditor(IPluginGUI& gui) const override
    {
        return new (std::nothrow) CPluginEditor(gui);
    }
    void DeleteEditor(IPluginEditor* editor) const noexcept override { delete editor; }
};

// Plug-ins built by the plug-in core in a module with this library get their editors here.
struct CSkinEditorProviderRegistration
{
    CSkinEditorProviderRegistration() { SetPluginEditorProvider(&provider); }
    CSkinEditorProvider provider;
};
const CSkinEditorProviderRegistration skinEditorProviderRegistration;

} // namespace

} // namespace Mirren::Audio::Plugin
