// Attaching the editor to a plug-in and detaching it: the listeners of the plug-in's events, the
// action types of its skins, the periodic command and the skin sources.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "Mirren/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Mirren/Audio/Plugin/AudioPluginModel.h"
#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/PluginGUI/PluginSkinEditorActions.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/Graphics/SVGDocumentStore.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/TimerCommandAdapter.h"
#include "Mirren/System/TimerProvider.h"

#include <memory>

namespace Mirren::Audio::Plugin
{

namespace
{

// Moves the skin editor from one plug-in to the next, or to none. ConnectNow takes down everything
// tied to the old plug-in (event listeners, window, skin, MIDI set-up, action types, timer),
// replaces the shared connections member, then builds the same things up again from the new one.
// Teardown and set-up both read connections, so StopFollowingPlugin and Detach must run before it
// is overwritten and Attach after.
constexpr int kPeriodicCommandPeriodMs = 100;

} // namespace

void CAudioPluginSkinGUI::SetConnections(IPluginGUIConnections* newConnections)
{
    // When RunOnGUIThread returns false, the switch is done here on the calling thread instead.
    if (!RunOnGUIThread([this, newConnections] { ConnectNow(newConnections); }))
        ConnectNow(newConnections);
}

void CAudioPluginSkinGUI::ConnectNow(IPluginGUIConnections* newConnections)
{
    {
        const Core::CScopedLock guard(&lock);
        // Made on the first connect; Detach and Attach use it without a null check.
        if (editorActions == nullptr)
            editorActions.reset(new CPluginSkinEditorActions(*this));
        // The old plug-in's events are cut off before the window closes, so that they no longer
        // reach an editor that is being taken apart.
        StopFollowingPlugin();
    }
    // Takes the editor's lock itself, and releases it while the window goes.
    CloseWindow();
    const Core::CScopedLock guard(&lock);
    Detach();
    connections.CopyFrom(newConnections);
    // A null argument means a plain detach: Attach and the picture preparation are skipped, while
    // the skin path below is still worked out.
    isConnected = newConnections != nullptr;
    skinWidget.gestureFilter = connections.historyManager;
    skinWidget.SetModelContext(connections.customPropertyInitFactory);
    skinChoice.SetSources(connections.defaultSettings, connections.dataPaths,
                          skinChoice.GetDataFolder());
    if (isConnected)
        Attach();
    Core::CCharString skinPath(skinChoice.GetSkinFilePath());
    skinChoice.GetGlobalSkinPath(skinPath);
    skinChoice.SetSkinFilePath(skinPath.c_str());
    // The first plug-in of the process has its skin's pictures parsed while the host goes on,
    // so that the editor's first opening finds them ready.
    if (isConnected)
    {
        const std::unique_ptr<char[]> skinFolder(System::GetParentFolder(skinPath));
        Graphics::PrepareSVGFolderInBackground(skinFolder ? skinFolder.get() : nullptr);
    }
}

void CAudioPluginSkinGUI::StopFollowingPlugin()
{
    if (connections.presetsManager != nullptr)
        connections.presetsManager->GetPresetChangedEvent().RemoveListener(*presetsRefresh);
    if (connections.pluginModel != nullptr)
    {
        connections.pluginModel->GetStateChangedEvents().RemoveListener(
            skinWidget.modelChangeForwarder);
        connections.pluginModel->GetOtherModelEvents().RemoveListener(skinWidget.changeIncrement);
    }
}

void CAudioPluginSkinGUI::Detach()
{
    // The skin goes before the MIDI set-up, because the set-up owns the control actions that were
    // published to the skin as plain pointers.
    skinWidget.Close();
    editorActions->Disconnect();
    DestroyMIDISetup();
    RemoveActionTypes();
    if (isPeriodicCommandScheduled)
    {
        // The timer is found by the command pointer, so this must happen while connections still
        // holds the old one.
        skinWidget.GetTimerProvider().RemoveTimer(connections.periodicCommand, false);
        isPeriodicCommandScheduled = false;
    }
}

void CAudioPluginSkinGUI::Attach()
{
    if (connections.pluginModel != nullptr)
    {
        connections.pluginModel->GetStateChangedEvents().AddListener(
            skinWidget.modelChangeForwarder);
        connections.pluginModel->GetOtherModelEvents().AddListener(skinWidget.changeIncrement);
    }
    if (connections.presetsManager != nullptr)
    {
        connections.presetsManager->GetPresetChangedEvent().AddListener(*presetsRefresh);
        // The event reports later changes only, so the present state is read once here.
        RefreshPresetState();
    }
    editorActions->Connect();
    CreateMIDISetup();
    RegisterActionTypes();
    if (connections.periodicCommand != nullptr)
        isPeriodicCommandScheduled = skinWidget.GetTimerProvider().AddTimer(
            kPeriodicCommandPeriodMs, connections.periodicCommand);
}

} // namespace Mirren::Audio::Plugin
