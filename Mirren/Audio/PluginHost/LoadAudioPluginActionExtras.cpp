// The load action's generic editor for plug-ins without an editor of their own, and the extra
// model object that copy and paste carry along with the slot.
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/GUIActions/ObjectDataProvider.h"
#include "Mirren/AppEngine/GUIActions/ObjectDataReceiver.h"
#include "Mirren/AppEngine/GUIActions/ObjectExchange.h"
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/PluginGUI/PluginSkinEditor.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/Clipboard.h"

#include <memory>

namespace Mirren::Audio::PluginHost
{

namespace
{

// The name under which the extra object travels on the clipboard.
constexpr const char* kExtraDataName = "AudioPluginExtraData";

} // namespace

struct CLoadAudioPluginAction::CExtras
{
    // Connected to the loaded plug-in; released with it.
    std::unique_ptr<Plugin::CPluginSkinEditor> genericEditor;
    // Both over the extra object, while bound.
    std::unique_ptr<AppEngine::CObjectDataProvider> provider;
    std::unique_ptr<AppEngine::GUIActions::CObjectDataReceiver> receiver;
};

void CLoadAudioPluginAction::CExtrasDeleter::operator()(CExtras* extras) const noexcept
{
    delete extras;
}

Plugin::IPluginEditor* CLoadAudioPluginAction::GetEditor()
{
    if (plugin == nullptr)
        return nullptr;
    Plugin::IPluginEditor* const own = plugin->GetEditor();
    if (own != nullptr || settings.genericEditorSkinPath.IsEmpty())
        return own;
    if (extras == nullptr)
        extras.reset(new CExtras());
    if (extras->genericEditor == nullptr)
    {
        const double zoom = guiZoom != nullptr ? guiZoom->GetValue() * 0.01 : 1.0;
        extras->genericEditor = std::make_unique<Plugin::CPluginSkinEditor>(plugin.get(), zoom);
        // Loaded when the editor opens, in its window.
        Plugin::CPluginSkinChoice& choice = extras->genericEditor->GetSkinChoice();
        choice.SetSkinFilePath(settings.genericEditorSkinPath.c_str());
        choice.SetUsingDefaultSkin(false);
    }
    return &extras->genericEditor->GetEditor();
}

Plugin::CPluginSkinEditor* CLoadAudioPluginAction::GetGenericEditor() const noexcept
{
    return extras != nullptr ? extras->genericEditor.get() : nullptr;
}

void CLoadAudioPluginAction::ReleaseGenericEditor()
{
    if (extras != nullptr)
        extras->genericEditor.reset();
}

void CLoadAudioPluginAction::BindExtras(AppEngine::IAppModelConnect& connector)
{
    editorControl.editorSource = [this] { return GetEditor(); };
    if (settings.copyPasteExtraObjectId.IsEmpty())
        return;
    Runtime::IDynamicObject* const object = AppEngine::GUIActions::FindExchangedObject(
        connector, settings.copyPasteExtraObjectId, GetLog());
    if (object == nullptr)
        return;
    if (extras == nullptr)
        extras.reset(new CExtras());
    extras->provider = std::make_unique<AppEngine::CObjectDataProvider>();
    extras->provider->applicativeType = kExtraDataName;
    extras->provider->SetObject(object);
    extras->receiver = std::make_unique<AppEngine::GUIActions::CObjectDataReceiver>();
    extras->receiver->applicativeType = kExtraDataName;
    extras->receiver->SetObject(object);
}

void CLoadAudioPluginAction::UnbindExtras()
{
    if (extras == nullptr)
        return;
    extras->provider.reset();
    extras->receiver.reset();
}

void CLoadAudioPluginAction::CopyExtraObject(System::IClipboard& clipboard)
{
    if (extras != nullptr && extras->provider != nullptr)
        (void)extras->provider->WriteData(clipboard, nullptr);
}

void CLoadAudioPluginAction::PasteExtraObject(System::IClipboard& clipboard)
{
    // Checked first: the receive is a gesture on the object even when nothing comes of it.
    if (extras != nullptr && extras->receiver != nullptr && extras->receiver->CanReceive(clipboard))
        (void)extras->receiver->Receive(clipboard);
}

} // namespace Mirren::Audio::PluginHost
