// What each skin build publishes for the skin: the skin variables, then, among the objects the
// skin names, the editor's own values, the plug-in's objects, the editor's actions and the
// plug-in's model collections.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/AudioPluginModel.h"
#include "Mirren/Audio/PluginGUI/PluginSkinConstants.h"
#include "Mirren/Audio/PluginGUI/PluginSkinEditorActions.h"
#include "Mirren/Audio/PluginGUI/PluginSkinObjects.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/AppEngine/ModelImport.h"

namespace Mirren::Audio::Plugin
{

namespace
{

// The objects of a plug-in model collection that the skin names, under the collection's name.
void ExposePluginModelCollection(AppEngine::ISkinModel& model, AppEngine::ISkinModel* collection,
                                 const AppEngine::ISkinModelExposure& exposure)
{
    // A plug-in model may return null for any of its collections; that one is then skipped and the
    // others are still exposed.
    if (collection != nullptr)
        static_cast<void>(AppEngine::ExposeObjectCollection(model, collection->GetObjects(),
                                                            collection->GetId(), &exposure));
}

} // namespace

// The order matters for a name found in both sets: the plug-in constants go in first and the
// editor's skinVariables after them, so the editor's value is the last one set.
void CAudioPluginSkinGUI::DefineSkinVariables()
{
    Containers::CNamedAttributes constants;
    DefinePluginSkinConstants(connections, constants);
    Containers::ForEachAttribute(constants, [this](const char* name, const char* value) {
        skinWidget.SetSkinVariable(name, value);
    });
    for (const auto& [name, value] : skinVariables)
        skinWidget.SetSkinVariable(name.c_str(), value.c_str());
}

// The editor's actions are published apart from its values, after the plug-in's objects; keep the
// four steps in this order when adding bindings. The same exposure goes to each step.
void CAudioPluginSkinGUI::RegisterSkinBindings(const AppEngine::ISkinModelExposure& exposure)
{
    // The model is dereferenced unchecked, so the skin data must already hold one when this is
    // called.
    AppEngine::ISkinModel& model = *skinWidget.GetSkinData().GetSkinModel();
    if (editorActions != nullptr)
        editorActions->PublishValues(model, exposure);
    // Several arguments are addresses of members of this editor and its skin widget, so the call
    // works with the editor's own state and not with copies of it.
    if (isConnected)
        CreatePluginSkinObjects(connections, model, &exposure, &skinWidget.modelChangeForwarder,
                                &skinWidget.changeIncrement, &stopUsingGlobalInput,
                                &stopUsingGlobalOutput, isHostedEditor,
                                &keptValueChangedListener);
    if (editorActions != nullptr)
        editorActions->PublishActions(model, exposure);
    // This step depends on the plug-in model pointer alone, not on isConnected.
    if (IAudioPluginModel* const pluginModel = connections.pluginModel)
    {
        ExposePluginModelCollection(model, pluginModel->GetModel(), exposure);
        ExposePluginModelCollection(model, pluginModel->GetSharedModel(), exposure);
        ExposePluginModelCollection(model, pluginModel->GetGlobalModel(), exposure);
    }
}

// Clears the flag through the connected value object; with no such object connected it does
// nothing.
void CAudioPluginSkinGUI::StopUsingGlobalInputSettings()
{
    if (connections.inputUsesGlobalSettings != nullptr)
        connections.inputUsesGlobalSettings->SetValue(false);
}

// The output counterpart tests its own pointer, so either setting can be present without the
// other.
void CAudioPluginSkinGUI::StopUsingGlobalOutputSettings()
{
    if (connections.outputUsesGlobalSettings != nullptr)
        connections.outputUsesGlobalSettings->SetValue(false);
}

} // namespace Mirren::Audio::Plugin
