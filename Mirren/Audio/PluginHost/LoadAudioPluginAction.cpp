/*
 * Ties one plug-in slot of a skin to the objects the skin names for it: the slot property, the
 * parameters and strings that show its state, the parameter mapping and the editor window. Bind
 * finds the objects and attaches the listeners; from then on OnPluginChanged does the central
 * work, releasing the previous plug-in and wiring up the next. Events a plug-in raises off the GUI
 * thread are marked for OnHostedTick or posted to the invoker. While the alive parameter is zero,
 * mapping work is put off through mappingPending until OnAliveChanged. Unbind detaches the
 * listeners first, then lets go of the window, the plug-in and the pointers.
 */
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/MappedParameter.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Audio/PluginHost/PluginEditorWindow.h"
#include "Mirren/Audio/PluginHost/PluginReferenceInterfaces.h"
#include "Mirren/Audio/PluginHost/SlotNameDisplay.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Lock.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CustomPropertyDelayLoadHandler.h"
#include "Mirren/DataModel/DelayLoadedValue.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/System/ThreadInvoker.h"
#include "Mirren/System/TimerProvider.h"

#include "Platform/MessageBox.h"

#include <atomic>
#include <utility>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr const char* kTypeWord = "object";
constexpr const char* kAliveId = "alive";
constexpr const char* kWidgetId = "mirrenUI.widget";
constexpr const char* kGlobalId = "global";
constexpr const char* kZoomId = "gui.zoom";
constexpr const char* kColorSuffixes[3] = {".r", ".g", ".b"};

} // namespace

// The processor's bypass-changed event, followed on the GUI thread. The event may be raised on
// any thread, the audio thread included: a polled link only marks its work there and the
// action's hosted tick delivers it; otherwise the link posts its work without handing it over.
// The work checks a token that Clear resets, so that a post still queued when the action lets
// the link go does nothing. A cleared link is deleted on the invoker's thread after the work
// queued before it.
class CLoadAudioPluginAction::CBypassLink
{
public:
    CBypassLink(CLoadAudioPluginAction& owner, System::IThreadInvoker* invoker,
                Core::IEventProvider& event, bool isPolled)
        : owner(owner), invoker(invoker), event(event), isPolled(isPolled)
    {
        // Registered in the body, when the members are complete, since the event may be raised on
        // another thread at once.
        event.AddListener(raised);
    }
    CBypassLink(const CBypassLink&) = delete;
    CBypassLink& operator=(const CBypassLink&) = delete;

    // Stops listening and silences the work still queued.
    void Clear()
    {
        // Removing the listener stops new events; the token then stops work that is already queued
        // or marked.
        event.RemoveListener(raised);
        isAlive.store(false);
    }

    // GUI thread: the marked work, if any.
    void DeliverPending()
    {
        // The mark is left for Run to clear, so the clearing happens in one place for posted and
        // polled work.
        if (workPosted.load())
            Run();
    }

    // Takes the link over and clears it at once, but puts its destruction behind the work already
    // queued, because the queue holds a plain pointer to the link's work member.
    static void Release(std::unique_ptr<CBypassLink> link)
    {
        if (link == nullptr)
            return;
        link->Clear();
        // Read before the link is moved into the deletion command, after which link is empty.
        System::IThreadInvoker* const target = link->invoker;
        // Without an invoker OnRaised runs the work directly and posts nothing, so the link can be
        // destroyed on return.
        if (target == nullptr)
            return;
        auto* const deletion = new CDeletion(std::move(link));
        // A refused command still belongs to this function; deleting it destroys the link it
        // holds.
        if (!target->Post(deletion, true))
            delete deletion;
    }

private:
    class CDeletion final : public Core::ICommand
    {
    public:
        explicit CDeletion(std::unique_ptr<CBypassLink> link) : link(std::move(link)) {}
        void Execute() override { link.reset(); }

    private:
        std::unique_ptr<CBypassLink> link;
    };

    void OnRaised()
    {
        if (!isAlive.load())
            return;
        // On the GUI thread the parameter is written at once, also for a polled link. Run clears a
        // mark left by another thread as well, so the next tick does not repeat the work.
        if (invoker == nullptr || invoker->IsInvokerThread())
        {
            Run();
            return;
        }
        // One post (or mark) at a time: the work reads the processor's state when it runs, so
        // events raised while it waits add nothing. Refused work is dropped: the invoker is
        // shutting down and the skin with it.
        if (!workPosted.exchange(true) && !isPolled && !invoker->Post(&work, false))
            workPosted.store(false);
    }
    void Run()
    {
        // Cleared first: a change raised while the work runs is posted again.
        workPosted.store(false);
        if (isAlive.load())
            owner.WriteBypassToParam();
    }

    CLoadAudioPluginAction& owner;
    System::IThreadInvoker* const invoker;
    Core::IEventProvider& event;
    const bool isPolled;
    // Atomic because OnRaised may read it on another thread while Clear resets it.
    std::atomic<bool> isAlive{true};
    // For a polled link, set from the event until the next tick; otherwise, set while a post is
    // waiting.
    std::atomic<bool> workPosted{false};
    Core::TCommand<CBypassLink> raised{this, &CBypassLink::OnRaised};
    // A member handed to the queue without ownership, so a post allocates no command, and the link
    // has to outlive its posts.
    Core::TCommand<CBypassLink> work{this, &CBypassLink::Run};
};

// The mapping's message boxes, owned by the widget's native window.
class CLoadAudioPluginAction::CAlerts final : public IMappingAlerts
{
public:
    explicit CAlerts(const CLoadAudioPluginAction& owner) : owner(owner) {}
    void ShowWarning(const char* title, const char* text) override
    {
        Show(title, text, Platform::Mb::IconWarning);
    }
    void ShowError(const char* title, const char* text) override
    {
        Show(title, text, Platform::Mb::IconError);
    }

private:
    void Show(const char* title, const char* text, std::uint32_t icon) const
    {
        // Without a widget there is no window to own the box, and the message is dropped.
        if (owner.widget != nullptr)
            (void)Platform::MessageBox(owner.widget->GetNativeHandle(), text, title,
                                       Platform::Mb::Ok | icon);
    }

    const CLoadAudioPluginAction& owner;
};

CLoadAudioPluginAction::CLoadAudioPluginAction(Core::ILock* guiLock, Core::ICommand* changeCommand,
                                               const Containers::IConstNamedAttributes& attributes)
    : settings(ReadLoadPluginActionSettings(attributes)), guiLock(guiLock),
      notifier(guiLock, changeCommand), alerts(std::make_unique<CAlerts>(*this)),
      delayLoad(std::make_unique<DataModel::Objects::CCustomPropertyDelayLoadHandler<Property>>())
{
    // What is set here holds for the action's whole life; the pointers to the skin's objects are
    // filled in by AttachListeners and emptied by Unbind.
    mapping.slotIndex = settings.slotIndex;
    mapping.guiLock = guiLock;
    mapping.alerts = alerts.get();
    editorControl.guiLock = guiLock;
    editorControl.displayPrefix = settings.displayPrefix;
    // Attached from construction to destruction, unlike the listeners on the skin's objects,
    // because the handler belongs to the action and not to a binding.
    delayLoad->GetAppliedEvent().AddListener(loadFinished);
}

CLoadAudioPluginAction::~CLoadAudioPluginAction()
{
    // Removed before Unbind, so that nothing the unbinding does can reach OnLoadFinished on an
    // action being destroyed.
    delayLoad->GetAppliedEvent().RemoveListener(loadFinished);
    Unbind();
}

// Binding.

bool CLoadAudioPluginAction::Bind(AppEngine::IAppModelConnect* connector)
{
    // Binding again starts from the unbound state; a null connector therefore leaves the action
    // unbound.
    Unbind();
    if (connector == nullptr)
        return false;
    invoker = connector->GetThreadInvoker();
    // The order matters: the tick prefers the timers of the widget found here, and AttachListeners
    // asks the tick whether it can run to choose between polling and posting.
    BindObjects(*connector);
    hostedTickTimers.Bind(
        widget != nullptr ? &widget->GetTimerProvider() : connector->GetTimerProvider(), invoker);
    AttachListeners();
    BindExtras(*connector);
    const bool isLoadSaveBound = BindLoadSave(*connector);
    // These four decide the result. Other objects, such as the block size or the zoom, may be
    // missing from a successful binding, and a false result does not undo what was bound.
    return slotProperty != nullptr && sampleRate != nullptr && alive != nullptr &&
           isLoadSaveBound;
}

void CLoadAudioPluginAction::BindObjects(AppEngine::IAppModelConnect& connector)
{
    Core::IMessageLog* const log = GetLog();
    // The lookup is typed by the target pointer, so passing the member is enough to ask for the
    // right kind of object.
    const auto required = [&]<class T>(T*& target, const Core::CCharString& id)
    { target = AppEngine::FindConnectedObject<T>(connector, id.c_str(), log, kTypeWord); };
    const auto optional = [&]<class T>(T*& target, const Core::CCharString& id)
    {
        // An empty id means the skin does not use the object: no lookup is made and the target
        // keeps its null.
        if (!id.IsEmpty())
            target = AppEngine::FindConnectedObject<T>(connector, id.c_str(), log, kTypeWord);
    };

    required(slotProperty, settings.pluginPropertyId);
    required(sampleRate, settings.sampleRateParamId);
    required(maxBlockSize, settings.maxBlockSizeParamId);
    required(connectedInputs, Core::CCharString("dsp.connected_inputs_count"));
    required(connectedOutputs, Core::CCharString("dsp.connected_outputs_count"));
    required(inputBusses, Core::CCharString("dsp.input_busses_count"));
    required(outputBusses, Core::CCharString("dsp.output_busses_count"));
    required(alive, Core::CCharString(kAliveId));
    widget = static_cast<GUI::IWidget*>(AppEngine::FindConnectedInterface(
        connector, kWidgetId, Runtime::kWidgetInterfaceId, log, kTypeWord));
    global = connector.GetObject(kGlobalId);
    required(guiZoom, Core::CCharString(kZoomId));
    optional(nameString, settings.nameStringId);
    optional(customName, settings.customNameStringId);
    optional(errorParam, settings.errorParamId);
    optional(bypassParam, settings.bypassParamId);
    optional(loadedParam, settings.loadedParamId);
    optional(showEditorParam, settings.showEditorParamId);
    optional(hPosition, settings.editorHPositionParamId);
    optional(vPosition, settings.editorVPositionParamId);
    optional(trackUndoParam, settings.trackUndoParamId);
    // One id stands for three parameters: "tint" would look up "tint.r", "tint.g" and "tint.b".
    if (!settings.colorId.IsEmpty())
    {
        for (int i = 0; i < 3; ++i)
        {
            Core::CCharString id(settings.colorId);
            id.Append(kColorSuffixes[i]);
            required(colors[i], id);
        }
    }
    optional(alwaysOnTop, settings.alwaysOnTopParamId);
    optional(vstPath, settings.vstPathStringId);
    optional(mappingProperty, settings.paramMappingPropertyId);
    optional(routingProperty, settings.midiRoutingPropertyId);
    optional(messageString, settings.messageStringId);

    // An id that names no object leaves a null entry at its position.
    for (const Core::CCharString& id : settings.mappingControlIds)
    {
        // Has to start as null, because optional does not touch it for an empty id.
        Param* control = nullptr;
        optional(control, id);
        mapping.controls.push_back(control);
    }
    for (const Core::CCharString& id : settings.mappingNameStringIds)
    {
        String* name = nullptr;
        optional(name, id);
        mapping.nameStrings.push_back(name);
    }
    for (const Core::CCharString& id : settings.mappingEnabledParamIds)
    {
        Param* flag = nullptr;
        optional(flag, id);
        mapping.enabledFlags.push_back(flag);
    }
}

void CLoadAudioPluginAction::AttachListeners()
{
    // The mapping and the editor control get their objects before OnPluginChanged is called below,
    // since that call already rebuilds the mapping and may open the editor.
    mapping.invoker = invoker;
    mapping.messageString = messageString;
    mapping.mappingProperty = mappingProperty;
    editorControl.widget = widget;
    editorControl.showEditor = showEditorParam;
    editorControl.alwaysOnTop = alwaysOnTop;
    editorControl.alive = alive;
    editorControl.customName = customName;
    editorControl.placement.horizontal = hPosition;
    editorControl.placement.vertical = vPosition;
    // The hosted tick delivers what the hosted plug-in raises off the GUI thread.
    mapping.isPolled = hostedTickTimers.CanTick();
    notifier.Connect(invoker, hostedTickTimers.CanTick());
    if (slotProperty != nullptr)
        delayLoad->Connect(slotProperty, invoker);

    if (slotProperty != nullptr)
    {
        slotProperty->GetValueChangedEvent().AddListener(pluginChanged);
        // Called by hand because a value that was in the slot before the binding raises no change
        // event.
        OnPluginChanged();
    }
    if (mappingProperty != nullptr)
    {
        mappingProperty->GetValueChangedEvent().AddListener(mappingChanged);
        // A skin that is not alive yet gets its mapping later, from OnAliveChanged; without an
        // alive parameter the mapping is built at once.
        if (alive != nullptr && alive->GetValue() == 0.0)
        {
            mapping.ClearMappedParameters(GetMappingTable());
            mappingPending = true;
        }
        else
        {
            mapping.RebuildMappedParameters(GetMappingTable(), true);
        }
    }
    if (customName != nullptr)
        customName->GetValueChangedEvent().AddListener(customNameChanged);
    // Also covers a skin without the slot property, for which OnPluginChanged has not run and the
    // name would stay unset.
    UpdateNameDisplay();
    if (alive != nullptr)
        alive->GetValueChangedEvent().AddListener(aliveChanged);
    if (trackUndoParam != nullptr)
        trackUndoParam->GetValueChangedEvent().AddListener(trackUndoChanged);
    // Attached after the first OnPluginChanged, so the bypass state it copies from the plug-in is
    // not sent straight back to it.
    if (bypassParam != nullptr)
        bypassParam->GetValueChangedEvent().AddListener(bypassChanged);
    if (showEditorParam != nullptr)
        showEditorParam->GetValueChangedEvent().AddListener(showEditorChanged);
    for (Param* position : {hPosition, vPosition})
        if (position != nullptr)
            position->GetValueChangedEvent().AddListener(positionChanged);
    if (widget != nullptr)
    {
        widget->GetVisibilityEvents().AddListener(widgetVisibility);
        widget->GetCreateEvents().AddListener(widgetCreated);
        widget->GetDestroyEvents().AddListener(widgetDestroyed);
    }
}

// Mirrors the null tests of AttachListeners, so it has to run while the pointers still hold what
// was bound. On an unbound action it does nothing.
void CLoadAudioPluginAction::DetachListeners()
{
    if (widget != nullptr)
    {
        widget->GetVisibilityEvents().RemoveListener(widgetVisibility);
        widget->GetCreateEvents().RemoveListener(widgetCreated);
        widget->GetDestroyEvents().RemoveListener(widgetDestroyed);
    }
    if (slotProperty != nullptr)
        slotProperty->GetValueChangedEvent().RemoveListener(pluginChanged);
    if (mappingProperty != nullptr)
        mappingProperty->GetValueChangedEvent().RemoveListener(mappingChanged);
    if (customName != nullptr)
        customName->GetValueChangedEvent().RemoveListener(customNameChanged);
    if (trackUndoParam != nullptr)
        trackUndoParam->GetValueChangedEvent().RemoveListener(trackUndoChanged);
    if (bypassParam != nullptr)
        bypassParam->GetValueChangedEvent().RemoveListener(bypassChanged);
    if (showEditorParam != nullptr)
        showEditorParam->GetValueChangedEvent().RemoveListener(showEditorChanged);
    for (Param* position : {hPosition, vPosition})
        if (position != nullptr)
            position->GetValueChangedEvent().RemoveListener(positionChanged);
    if (alive != nullptr)
        alive->GetValueChangedEvent().RemoveListener(aliveChanged);
}

void CLoadAudioPluginAction::Unbind()
{
    // First, so that parameters changed during the steps below do not call back into a
    // half-unbound action.
    DetachListeners();
    UnbindExtras();
    UnbindLoadSave();
    CloseRenameDialog();
    delayLoad->Disconnect();
    // The window goes before the plug-in whose editor it shows.
    editorControl.ReleaseWindow();
    ReleasePlugin();
    // After ReleasePlugin, which still resets the notifier and takes away the listeners that feed
    // it.
    notifier.Disconnect();
    hostedTickTimers.Unbind();
    invoker = nullptr;
    mapping.invoker = nullptr;
    // BindObjects appends to these lists, so entries left here would shift the positions of the
    // next binding.
    mapping.controls.clear();
    mapping.nameStrings.clear();
    mapping.enabledFlags.clear();
    mapping.messageString = nullptr;
    mapping.mappingProperty = nullptr;
    editorControl.widget = nullptr;
    editorControl.showEditor = nullptr;
    editorControl.alwaysOnTop = nullptr;
    editorControl.alive = nullptr;
    editorControl.customName = nullptr;
    editorControl.placement.horizontal = nullptr;
    editorControl.placement.vertical = nullptr;
    editorControl.pluginLoaded = false;
    editorControl.editor = nullptr;
    editorControl.pluginInfo = nullptr;
    slotProperty = nullptr;
    sampleRate = maxBlockSize = connectedInputs = connectedOutputs = nullptr;
    inputBusses = outputBusses = alive = guiZoom = alwaysOnTop = nullptr;
    widget = nullptr;
    global = nullptr;
    nameString = customName = messageString = nullptr;
    errorParam = bypassParam = loadedParam = showEditorParam = nullptr;
    hPosition = vPosition = trackUndoParam = nullptr;
    colors[0] = colors[1] = colors[2] = nullptr;
    vstPath = nullptr;
    mappingProperty = routingProperty = nullptr;
    mappingPending = false;
}

// The slot's value.

void CLoadAudioPluginAction::SetSlotValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
    if (slotProperty == nullptr)
        return;
    // The delay-load handler gets the value before the slot does, so it has seen it by the time
    // the change event reaches OnPluginChanged. Execute takes a pointer to non-const, hence the
    // cast.
    delayLoad->Execute(const_cast<DataModel::Objects::IDynamicPropertyValue*>(&value));
    // The gesture makes the replacement one captured edit of the property.
    slotProperty->BeginCapture();
    slotProperty->SetValue(value);
    slotProperty->EndCapture();
}

const CAudioPluginPropertyValue* CLoadAudioPluginAction::GetSlotValue() const
{
    if (slotProperty == nullptr)
        return nullptr;
    // GetInterface returns an untyped pointer; asking by class id makes the cast to that class
    // valid, and a value of another class gives null.
    return static_cast<const CAudioPluginPropertyValue*>(
        slotProperty->GetValue().GetInterface(CAudioPluginPropertyValue::kClassId));
}

// Tells a slot that holds a plug-in value from an empty one, whether or not the plug-in itself
// could be loaded. OnPluginChanged and UpdateNameDisplay use the difference to report a missing
// plug-in.
bool CLoadAudioPluginAction::HasPluginValue() const
{
    return slotProperty != nullptr && slotProperty->GetValue().GetInterface(
                                          IAudioPluginPropertyValue::kInterfaceId) != nullptr;
}

bool CLoadAudioPluginAction::IsLoading() const
{
    if (slotProperty == nullptr)
        return false;
    const auto* const delayed = static_cast<const DataModel::Objects::IDelayLoadedValue*>(
        slotProperty->GetValue().GetInterface(DataModel::Objects::IDelayLoadedValue::kInterfaceId));
    return delayed != nullptr && delayed->IsLoading();
}

bool CLoadAudioPluginAction::IsAlive() const
{
    // A skin without the parameter counts as alive, so nothing is put off for good.
    return alive == nullptr || alive->GetValue() != 0.0;
}

Plugin::IAudioProcessor* CLoadAudioPluginAction::GetProcessor() const
{
    return plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
}

// Null means that no mapping property is bound. A property holding some other kind of value gives
// the shared empty table instead, so the mapping is then treated as having no entries.
const CParamsMappingTable* CLoadAudioPluginAction::GetMappingTable() const
{
    if (mappingProperty == nullptr)
        return nullptr;
    static const CParamsMappingTable kEmptyTable;
    const auto* const table = static_cast<const CParamsMappingTable*>(
        mappingProperty->GetValue().GetInterface(CParamsMappingTable::kClassId));
    return table != nullptr ? table : &kEmptyTable;
}

void CLoadAudioPluginAction::OnPluginChanged()
{
    // Read before the old plug-in is released, because the steps below may close the window and
    // reset the parameter that shows it.
    const bool shown = editorControl.IsEditorShown();
    const CAudioPluginPropertyValue* const value = GetSlotValue();
    const std::shared_ptr<Plugin::IAudioPlugin> next =
        value != nullptr ? value->GetPluginReference() : nullptr;
    // The same plug-in needs no rewiring. A null reference goes on even when there was none
    // before, since the slot may have gone from loading to failed, which changes the error flag
    // and the name.
    if (next != nullptr && next == plugin)
        return;
    lastPresetPath = Core::CCharString();

    if (plugin != nullptr)
    {
        if (editorControl.GetWindow() != nullptr)
        {
            // An emptied slot loses its window and stored position. When another plug-in follows,
            // the window stays and is just detached from the old editor, which must happen before
            // that editor's plug-in is released.
            if (next == nullptr)
                ForgetEditorWindow();
            else
                editorControl.GetWindow()->AttachEditor(nullptr, nullptr, Platform::kNoWindow,
                                                        false);
        }
        ReleasePlugin();
    }

    plugin = next;
    if (plugin == nullptr)
    {
        // With no plug-in, an empty slot or one still loading writes 0, and a value whose loading
        // has ended without a plug-in writes 1.
        if (errorParam != nullptr)
            SetInGesture(*errorParam, HasPluginValue() && !IsLoading() ? 1.0 : 0.0);
    }
    else
    {
        // Before the mapping is rebuilt below, because this also hands the mapping the new
        // plug-in's parameters.
        FillEditorControl();
        ListenToPlugin();
        if (errorParam != nullptr)
            SetInGesture(*errorParam, 0.0);
        // The plug-in's present state is copied once by hand; the link made below reports later
        // changes.
        if (IsAlive())
            WriteBypassToParam();
        Plugin::IAudioProcessor* const processor = GetProcessor();
        Core::IEventProvider* const bypassEvent =
            processor != nullptr ? processor->GetBypassChangedEvent() : nullptr;
        // A processor without the event leaves bypassLink null, which tells OnHostedTick to
        // compare the bypass state itself.
        if (bypassEvent != nullptr)
            bypassLink = std::make_unique<CBypassLink>(*this, invoker, *bypassEvent,
                                                       hostedTickTimers.CanTick());
        if (hostedTickTimers.CanTick() && hostedTick == nullptr)
        {
            // A plain pointer because CHostedEventTick::Stop deletes it on request, also when the
            // start failed, so the result of Start can be ignored.
            hostedTick = new Core::TCommand<CLoadAudioPluginAction>(
                this, &CLoadAudioPluginAction::OnHostedTick);
            (void)hostedTickTimers.Start(kHostedTickMs, hostedTick);
        }
        // Learn mode may have been switched on while the slot was empty, so learning is started on
        // the parameters just filled in.
        if (mapping.IsLearning())
            mapping.StartLearning();
        RebuildOrDefer();
    }
    // Both the title and the shown name depend on the plug-in now set, and an emptied or failed
    // slot needs the update too.
    UpdateNameDisplay();
    if (loadedParam != nullptr)
        SetInGesture(*loadedParam, plugin != nullptr ? 1.0 : 0.0);
    // Last, when the editor, its scaling and the mapping belong to the new plug-in. The editor
    // reopens if it was shown before the change; an empty slot had its window dealt with above.
    if (plugin != nullptr)
    {
        if (shown && widget != nullptr)
            editorControl.OpenEditorWindow();
        else
            editorControl.CloseEditorWindow();
    }
}

// Copies what the editor window and the mapping need from the plug-in as plain pointers. They are
// valid while plugin is held, which is why ReleasePlugin empties them.
void CLoadAudioPluginAction::FillEditorControl()
{
    editorControl.pluginLoaded = plugin != nullptr;
    editorControl.editor = plugin != nullptr ? plugin->GetEditor() : nullptr;
    editorControl.pluginInfo = plugin != nullptr ? plugin->GetProductInfo() : nullptr;
    const auto* const scaling =
        slotProperty != nullptr
            ? static_cast<const IPluginEditorScaling*>(
                  slotProperty->GetValue().GetInterface(IPluginEditorScaling::kInterfaceId))
            : nullptr;
    // The scaling flag is stored with the slot's value and not in the plug-in; a value that does
    // not offer it counts as not scaled.
    editorControl.isDpiUnaware = scaling != nullptr && scaling->GetAutoScaleEditor();
    Plugin::IAudioProcessor* const processor = GetProcessor();
    mapping.parameters = processor != nullptr ? processor->GetParameters() : nullptr;
}

void CLoadAudioPluginAction::ForgetEditorWindow()
{
    // Released before the parameters are reset, so that the reactions to those changes find no
    // window to move or hide.
    editorControl.ReleaseWindow();
    // Storing 9999999 makes the next editor open centred instead of where the removed plug-in's
    // window stood.
    for (Param* position : {hPosition, vPosition})
        if (position != nullptr)
            SetInGesture(*position, kNoStoredPosition);
    if (showEditorParam == nullptr)
        return;
    if (guiLock != nullptr)
        guiLock->Lock();
    SetInGesture(*showEditorParam, 0.0);
    if (guiLock != nullptr)
        guiLock->Unlock();
}

void CLoadAudioPluginAction::ListenToPlugin()
{
    Plugin::IAudioProcessor* const processor = GetProcessor();
    Plugin::IAudioProcessor::Parameters* const parameters =
        processor != nullptr ? processor->GetParameters() : nullptr;
    if (parameters == nullptr)
        return;
    for (int i = 0; i < parameters->GetCount(); ++i)
    {
        HostedParameter& parameter = parameters->GetAt(i);
        parameter.GetBeginCaptureEvent().AddListener(gestureBegun);
        // Gestures are followed on every parameter, but values just on persistent ones: a change
        // to something that is not saved, such as a meter reading, is not to be reported as an
        // edit.
        if (DataModel::IsPersistent(&parameter.GetInfo()))
            parameter.GetValueChangedEvent().AddListener(valueChanged);
        parameter.GetEndCaptureEvent().AddListener(gestureEnded);
    }
}

void CLoadAudioPluginAction::StopListeningToPlugin()
{
    Plugin::IAudioProcessor* const processor = GetProcessor();
    Plugin::IAudioProcessor::Parameters* const parameters =
        processor != nullptr ? processor->GetParameters() : nullptr;
    if (parameters != nullptr)
    {
        for (int i = 0; i < parameters->GetCount(); ++i)
        {
            HostedParameter& parameter = parameters->GetAt(i);
            parameter.GetBeginCaptureEvent().RemoveListener(gestureBegun);
            // Removed without asking whether the parameter is persistent, so the removal does not
            // depend on the answer ListenToPlugin got.
            parameter.GetValueChangedEvent().RemoveListener(valueChanged);
            parameter.GetEndCaptureEvent().RemoveListener(gestureEnded);
        }
    }
    // Outside the test for parameters, because a processor may have a bypass event or a running
    // tick without having any parameters.
    CBypassLink::Release(std::move(bypassLink));
    hostedTickTimers.Stop(hostedTick, true);
    // Stop has deleted the command; the null lets OnPluginChanged make a new one for the next
    // plug-in.
    hostedTick = nullptr;
}

// Lets go of the plug-in from the outside in: learning, mapped parameters, the generic editor and
// the listeners all refer to its parameters and must be gone before the reference is dropped,
// which may destroy it. Without a plug-in it still leaves the mapping and the notifier reset.
void CLoadAudioPluginAction::ReleasePlugin()
{
    if (mapping.IsLearning())
        mapping.ToggleLearnMode();
    mapping.StopLearning();
    mapping.ClearMappedParameters(nullptr);
    ReleaseGenericEditor();
    // The link and the tick are made for a loaded plug-in, so without one there is nothing to
    // stop.
    if (plugin != nullptr)
        StopListeningToPlugin();
    plugin.reset();
    // These pointed into the plug-in just released.
    mapping.parameters = nullptr;
    editorControl.pluginLoaded = false;
    editorControl.editor = nullptr;
    editorControl.pluginInfo = nullptr;
    // After the listeners are off, so no gesture or change of the old plug-in is carried over to
    // the next.
    notifier.Reset();
}

// Builds the mapping now or leaves a note to do so. While the skin is not alive the old mapped
// parameters are still cleared, since they must not outlive the plug-in they were built for.
void CLoadAudioPluginAction::RebuildOrDefer()
{
    if (IsAlive())
    {
        mapping.RebuildMappedParameters(GetMappingTable(), true);
        return;
    }
    mapping.ClearMappedParameters(GetMappingTable());
    mappingPending = true;
}

void CLoadAudioPluginAction::OnHostedTick()
{
    // In the order the events reach their listeners: the action's own, then the bypass, then
    // the mapping's, registered after.
    notifier.DeliverPending();
    // With a link, the bypass is written when its event has marked work. Without one there is no
    // event to wait for, so the state is compared on each tick.
    if (bypassLink != nullptr)
        bypassLink->DeliverPending();
    else if (widget != nullptr)
        WriteBypassToParam();
    mapping.DeliverPending();
}

void CLoadAudioPluginAction::WriteBypassToParam()
{
    Plugin::IAudioProcessor* const processor = GetProcessor();
    if (processor == nullptr || bypassParam == nullptr || !IsAlive())
        return;
    const double state = processor->IsBypassed() ? 1.0 : 0.0;
    // Writing just on a difference keeps the polling tick from opening a gesture each time and
    // ends the echo: a skin change to 1 calls SetBypass, the processor's event leads back here,
    // and 1 equals 1.
    if (bypassParam->GetValue() != state)
        SetInGesture(*bypassParam, state);
}

void CLoadAudioPluginAction::UpdateNameDisplay()
{
    const Core::CCharString custom(customName != nullptr ? customName->GetValue() : "");
    // The custom name is part of the window title, so a rename has to reach an open editor as well
    // as the name string.
    if (plugin != nullptr && editorControl.GetWindow() != nullptr)
        editorControl.GetWindow()->SetTitlePrefix(
            SlotEditorTitlePrefix(settings.displayPrefix, custom).c_str());
    if (nameString == nullptr)
        return;
    ESlotContent content = ESlotContent::kEmpty;
    Core::CCharString pluginName;
    if (plugin != nullptr)
    {
        // The plug-in's name is filled in for a loaded slot alone; in the other cases it stays
        // empty and the content kind decides the text.
        content = ESlotContent::kLoaded;
        if (const CAudioPluginPropertyValue* const value = GetSlotValue())
            value->GetPluginName(pluginName);
    }
    else if (HasPluginValue())
    {
        // A value without a plug-in is either still on its way or could not be loaded; a slot with
        // no plug-in value at all keeps kEmpty.
        content = IsLoading() ? ESlotContent::kLoading : ESlotContent::kMissing;
    }
    nameString->SetValue(
        SlotDisplayName(content, pluginName, custom, settings.noPluginText).c_str());
}

// Reactions to the skin's objects.

void CLoadAudioPluginAction::OnMappingChanged()
{
    // The old mapped parameters go at once, even when building the new ones has to wait for the
    // skin to become alive.
    mapping.ClearMappedParameters(GetMappingTable());
    if (alive != nullptr && alive->GetValue() == 0.0)
    {
        mappingPending = true;
        return;
    }
    mapping.RebuildMappedParameters(GetMappingTable(), IsAlive());
}

void CLoadAudioPluginAction::OnAliveChanged()
{
    const bool isAlive = IsAlive();
    if (CPluginEditorWindow* const window = editorControl.GetWindow(); window != nullptr && isAlive)
    {
        // Placed before it is shown, so the window does not appear in one place and jump to
        // another. Without a show parameter it is simply made visible.
        editorControl.PlaceEditorWindow();
        window->SetVisible(showEditorParam == nullptr || showEditorParam->GetValue() != 0.0);
    }
    // Runs in both directions: mapped parameters are switched off when the skin stops being alive
    // and on again when it returns.
    for (const auto& mapped : mapping.GetMappedParameters())
        mapped->SetActive(isAlive);
    // However many mapping or plug-in changes came while the skin was not alive, they lead to one
    // rebuild from the table as it is now.
    if (mappingPending && isAlive)
    {
        mappingPending = false;
        mapping.ClearMappedParameters(GetMappingTable());
        mapping.RebuildMappedParameters(GetMappingTable(), true);
    }
}

void CLoadAudioPluginAction::OnTrackUndoChanged()
{
    // Needs no null test: the listener is attached to a bound parameter and DetachListeners
    // removes it before Unbind empties the pointer.
    notifier.SetUndoTracking(trackUndoParam->GetValue() != 0.0);
}

void CLoadAudioPluginAction::ToggleTrackUndo()
{
    const bool tracking = !notifier.IsUndoTracking();
    // The notifier is set directly so that the toggle also works without a parameter. With one,
    // the write below comes back through OnTrackUndoChanged carrying the same state and changes
    // nothing.
    notifier.SetUndoTracking(tracking);
    if (trackUndoParam != nullptr)
        SetInGesture(*trackUndoParam, tracking ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::OnBypassParamChanged()
{
    // Without a plug-in the parameter has nothing to act on, and OnPluginChanged later overwrites
    // it with the new plug-in's own state.
    if (Plugin::IAudioProcessor* const processor = GetProcessor())
        processor->SetBypass(bypassParam->GetValue() != 0.0);
}

void CLoadAudioPluginAction::OnShowEditorChanged()
{
    editorControl.OnShowEditorChanged();
}

void CLoadAudioPluginAction::OnPositionChanged()
{
    // Writes made by StorePosition arrive here too, but the placement holds no parameters
    // meanwhile, so the window the user is dragging stays where it is.
    editorControl.PlaceEditorWindow();
}

void CLoadAudioPluginAction::OnWidgetVisibility()
{
    editorControl.OnWidgetStateChanged();
}

void CLoadAudioPluginAction::OnWidgetCreated()
{
    editorControl.OnWidgetCreated();
}

void CLoadAudioPluginAction::OnWidgetDestroyed()
{
    editorControl.OnWidgetDestroying();
}

void CLoadAudioPluginAction::OnLoadFinished()
{
    CPluginEditorWindow* const window = editorControl.GetWindow();
    // An editor window that already exists means OnPluginChanged has reopened it, or it was open
    // all along, so there is nothing to show or report.
    if (window != nullptr && window->IsCreated())
        return;
    editorControl.ShowEditor(true, true);
    // A value still loading is not a failure yet; the error is left for when the loading has
    // ended.
    if (IsLoading())
        return;
    if (plugin == nullptr && HasPluginValue() && widget != nullptr)
        ShowLoadError();
}

void CLoadAudioPluginAction::LoadFromFolderMenu()
{
    // False ends the whole action, so the present plug-in keeps its mapping and bypass state.
    if (!LoadFolderMenuFile())
        return;
    mapping.ApplyMapping(-1);
    // A plug-in picked from the menu starts out active, even if the one before it was bypassed;
    // OnBypassParamChanged passes the change on.
    if (bypassParam != nullptr && IsAlive())
        SetInGesture(*bypassParam, 0.0);
    CPluginEditorWindow* const window = editorControl.GetWindow();
    if (window != nullptr && window->IsCreated())
        return;
    editorControl.ShowEditor(true, true);
    if (!IsLoading())
        ShowLoadError();
}

void CLoadAudioPluginAction::ShowLoadError()
{
    // Callers may come here after a successful load as well: a loaded plug-in, a load still
    // running or a missing widget ends the call without a box.
    if (plugin != nullptr || widget == nullptr || IsLoading())
        return;
    const CAudioPluginPropertyValue* const value = GetSlotValue();
    if (value == nullptr)
        return;
    Core::CCharString name;
    value->GetPluginName(name);
    Core::CCharString title("Error Loading ");
    title.Append(name.c_str());
    Core::CCharString text("Could not load the following plug-in:\n");
    const auto* const located = static_cast<const IRelocatablePluginValue*>(
        value->GetInterface(IRelocatablePluginValue::kInterfaceId));
    // For a VST slot value the text gives the recorded file path, which helps to find the missing
    // module, and points to the VST directory setting. Other values are described by name.
    if (located != nullptr && value->GetInterface(kVSTSlotValueClassId) != nullptr)
    {
        text.Append(located->GetRecordedPath().c_str());
        text.Append("\n\nPlease check that your VST plug-in is properly installed and ");
        text.Append("64-bit ");
        text.Append("Intel ");
        text.Append("compatible.\n\nYou may also want to verify your VST plug-ins directory in "
                    "the preferences.");
    }
    else
    {
        text.Append(name.c_str());
        text.Append("\n\nPlease check that your plug-in is properly installed and ");
        text.Append("64-bit ");
        text.Append("Intel ");
        text.Append("compatible.\n");
    }
    (void)Platform::MessageBox(widget->GetNativeHandle(), text.c_str(), title.c_str(),
                               Platform::Mb::Ok | Platform::Mb::IconInformation);
}

// The hosted plug-in's parameters, on their raising thread.

void CLoadAudioPluginAction::OnHostedGestureBegun()
{
    // This and the two handlers below may run on the audio thread, so they do nothing but pass the
    // event to the notifier, whose work OnHostedTick delivers when the tick can run.
    notifier.OnGestureBegun();
}

void CLoadAudioPluginAction::OnHostedValueChanged()
{
    // ListenToPlugin attaches this to persistent parameters alone, so no further test is needed
    // here.
    notifier.OnPersistentValueChanged();
}

void CLoadAudioPluginAction::OnHostedGestureEnded()
{
    notifier.OnGestureEnded();
}

} // namespace Mirren::Audio::PluginHost
