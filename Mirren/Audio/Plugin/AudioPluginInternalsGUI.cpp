// The editor's side of the plug-in internals: the GUI object is part of the state and of its
// change notifications, its idle command attaches the invoker of the editor's thread, and the
// custom-property purge and the host requests reach that thread when the options ask for it.
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"

#include "Mirren/Audio/Plugin/AudioPluginMIDIControl.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/PluginGUI.h"
#include "Mirren/Audio/Plugin/PluginMainThreadInvoker.h"
#include "Mirren/Core/EventProvider.h"

#include <atomic>

namespace Mirren::Audio::Plugin
{

namespace
{
// Posts command once: flag stays set until the command has run (or was refused), so a thread
// that does not pump for a while finds one command waiting, not one per tick.
void PostOnce(IPluginMainThreadInvoker& invoker, Core::ICommand& command, std::atomic<bool>& flag)
{
    if (!flag.exchange(true) && !invoker.Post(&command, false))
        flag.store(false);
}
} // namespace

void CAudioPluginInternalsBase::AttachGUI()
{
    if (gui == nullptr)
        return;
    stateGUI = gui.get();
    if (Core::IEventProvider* changes = gui->GetGUIChangedEvent(); changes != nullptr)
        changes->AddListener(stateChangedCommand);
}

void CAudioPluginInternalsBase::DetachGUI() noexcept
{
    if (gui == nullptr)
        return;
    if (Core::IEventProvider* changes = gui->GetGUIChangedEvent(); changes != nullptr)
        changes->RemoveListener(stateChangedCommand);
    gui->SetConnections(nullptr);
    if (stateGUI == gui.get())
        stateGUI = nullptr;
}

bool CAudioPluginInternalsBase::AttachMainThreadInvoker()
{
    if (isTornDown || mainThreadInvoker == nullptr || !mainThreadInvoker->AttachToCurrentThread())
        return false;
    mainThreadInvokerReady.store(true);
    mainThreadInvokerStarted.store(true);
    return true;
}

// The editor's thread. The first run attaches the invoker there (where its owner attached it to
// another thread, what waits there is run and the invoker moves here); while it could not be
// attached, this run does itself what would have been posted.
void CAudioPluginInternalsBase::OnEditorIdle()
{
    if (isTornDown)
        return;
    if (Core::ICommand* notifier = editorTickNotifier.load(); notifier != nullptr)
        notifier->Execute();
    if (!editorIdleStarted)
    {
        editorIdleStarted = true;
        const bool attached =
            mainThreadInvoker != nullptr && mainThreadInvoker->AttachToCurrentThread();
        // Ready first: a timer that sees the invoker started then also sees whether it posts.
        mainThreadInvokerReady.store(attached);
        mainThreadInvokerStarted.store(true);
    }
    if (mainThreadInvokerReady.load())
        return;
    if (options.customPropertiesOnMainThread)
        PurgeCustomProperties();
    if (options.hostRequestsOnMainThread && midiControl->HasPendingRequests())
        RunHostRequests();
}

// The shared thread. Custom properties are purged here unless they belong to the editor's thread,
// which purges them from the time its idle command first ran.
void CAudioPluginInternalsBase::OnHousekeepingTimer()
{
    PurgePlainInputs();
    if (!options.customPropertiesOnMainThread || !mainThreadInvokerStarted.load())
    {
        PurgeCustomProperties();
        return;
    }
    if (mainThreadInvokerReady.load())
        PostOnce(*mainThreadInvoker, purgeCustomPropertiesCommand, purgePosted);
}

// The shared thread. Requests that belong to the editor's thread are posted there once its
// invoker is attached; until then their owner carries them out. The last control message the
// audio thread posted is told here, to listeners that may run on any thread.
void CAudioPluginInternalsBase::OnHostRequestTimer()
{
    static_cast<void>(GetMIDIController().GetLastMessageRecord().DeliverPosted());
    if (!options.hostRequestsOnMainThread)
    {
        midiControl->HandlePendingMIDIProgramChanges();
        return;
    }
    if (mainThreadInvokerReady.load() && midiControl->HasPendingRequests())
        PostOnce(*mainThreadInvoker, hostRequestCommand, hostRequestPosted);
}

void CAudioPluginInternalsBase::RunPostedHostRequests()
{
    // Cleared first: a request that arrives meanwhile is posted again.
    hostRequestPosted.store(false);
    if (midiControl->HasPendingRequests())
        RunHostRequests();
}

void CAudioPluginInternalsBase::RunPostedPurge()
{
    purgePosted.store(false);
    PurgeCustomProperties();
}

} // namespace Mirren::Audio::Plugin
