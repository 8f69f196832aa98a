// The one call through which a format adapter hands the internals the objects that present the
// plug-in's parameters outside: the GUI connections record is filled, the state reads and writes
// the adapter's parameters, the adapter learns of saved-state changes and of outputs refreshed
// while no block runs, and every "self_plugin" custom property gets the running plug-in.
#include "Mirren/Audio/Plugin/AudioPluginConnections.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/Plugin/AudioCustomPropInitFactory.h"
#include "Mirren/Audio/Plugin/AudioPluginConfig.h"
#include "Mirren/Audio/Plugin/AudioPluginCoreWrapper.h"
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/DSPStatePropertyFactory.h"
#include "Mirren/Audio/Plugin/ForwardedValue.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/PluginUndoHistory.h"
#include "Mirren/Audio/Plugin/PluginHolderPropertyValue.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DataModelPersistencyPolicy.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/IncrementalHistoryManager.h"

namespace Mirren::Audio::Plugin
{

namespace
{
// An absent entry and the number 0 both mean no; any other number, 1 or -1 alike, marks the
// property. The presence test has to come first because the number is dereferenced after it.
bool IsSelfPlugin(const DataModel::Objects::IConstCustomPropertyInfo& info)
{
    const auto value =
        DataModel::ReadMetadataNumber(info.GetMetadata(), DataModel::kMetadataSelfPlugin);
    return value.has_value() && *value != 0.0;
}

// A new slot value of the hosted-plug-in slots, made through the registry so that the plug-in
// core does not link them; null when they are not in the module.
DataModel::Objects::IDynamicPropertyValue* CreatePluginHolder()
{
    // The cast is right only because the id asked for belongs to the same interface, so the two
    // must be changed together.
    return static_cast<DataModel::Objects::IDynamicPropertyValue*>(
        Runtime::CreateObject(kPluginHolderClassId,
                              DataModel::Objects::IDynamicPropertyValue::kInterfaceId));
}
} // namespace

namespace
{
// How many CQuietItemChanges live on this thread.
thread_local int quietItemChanges = 0;
} // namespace

// A count instead of a flag lets these objects nest: with two alive, the end of the inner one
// takes 2 to 1 and the thread stays quiet.
CQuietItemChanges::CQuietItemChanges() noexcept
{
    ++quietItemChanges;
}

CQuietItemChanges::~CQuietItemChanges()
{
    // Must run on the thread that ran the constructor, since the count is per thread. Ended
    // elsewhere, it would leave the first thread quiet for good and take the other to -1, where
    // its next quiet scope would only reach 0 and silence nothing.
    --quietItemChanges;
}

bool CQuietItemChanges::IsActive() noexcept
{
    return quietItemChanges > 0;
}

// Runs the adapter's item-changed command when its value changes, if the saved state holds it.
class CAudioPluginConnections::CItemChangedCallback final : public Core::ICommand
{
public:
    // Keeps references only: the event, the item's description and the command must all outlive
    // this object, whose destructor still uses the event.
    CItemChangedCallback(Core::IEventProvider& event, const DataModel::IConstObjectInfo& info,
                         Core::ICommand& itemChanged)
        : event(event), info(info), itemChanged(itemChanged)
    {
        event.AddListener(*this);
    }
    // The event knows the listener by this object, so a copy would never be called, and its
    // destructor would remove a listener that was not added.
    CItemChangedCallback(const CItemChangedCallback&) = delete;
    CItemChangedCallback& operator=(const CItemChangedCallback&) = delete;
    ~CItemChangedCallback() override { event.RemoveListener(*this); }

    void Execute() override
    {
        // The count read is that of the thread running this callback, so quieting works only where
        // the event calls its listeners on the thread that changed the value.
        if (CQuietItemChanges::IsActive())
            return;
        // Asked at each change, not at registration: ListenTo gives every item a listener, and
        // changes of items that are not saved are dropped here.
        if (DataModel::CDataModelPersistencyPolicy::GetInstance().CanSave(nullptr, &info))
            itemChanged.Execute();
    }

private:
    Core::IEventProvider& event;
    const DataModel::IConstObjectInfo& info;
    Core::ICommand& itemChanged;
};

// Reads the internals while they build this object, so outsideChanges, the input values and the
// presets must already exist by then. The four forwarded values are each given a getter and a
// setter of their owner, the MIDI state or the presets.
CAudioPluginConnections::CAudioPluginConnections(CAudioPluginInternalsBase& internals)
    : internals(internals), history(std::make_unique<CPluginUndoHistory>(
                                internals, *internals.outsideChanges, internals.inputParamValues)),
      midiInputDefault(std::make_unique<TForwardedValue<bool, CAudioPluginMIDIState>>(
          internals, &CAudioPluginMIDIState::IsMIDIInputDefault,
          &CAudioPluginMIDIState::SetMIDIInputDefault)),
      midiOutputDefault(std::make_unique<TForwardedValue<bool, CAudioPluginMIDIState>>(
          internals, &CAudioPluginMIDIState::IsMIDIOutputDefault,
          &CAudioPluginMIDIState::SetMIDIOutputDefault)),
      midiProgramChangeChannel(std::make_unique<TForwardedValue<int, CAudioPluginMIDIState>>(
          internals, &CAudioPluginMIDIState::GetMIDIProgramChangeChannel,
          &CAudioPluginMIDIState::SetMIDIProgramChangeChannel)),
      cycleNextPrevPresetInBank(std::make_unique<TForwardedValue<bool, CAudioPluginPresets>>(
          internals.GetPresets(), &CAudioPluginPresets::IsCyclingInBank,
          &CAudioPluginPresets::SetCycleInBank)),
      customPropInitFactory(std::make_unique<CAudioCustomPropInitFactory>(internals))
{
    // The depth is taken from the options once, here; Connect does not apply it again.
    history->SetMaxStates(internals.GetOptions().historyDepth);
}

CAudioPluginConnections::~CAudioPluginConnections()
{
    // Covers an adapter that never disconnected. The self plug-ins are shared with property values
    // and may live on after this object, so destroying the members alone would not detach them.
    Disconnect();
}

// A template because the strings, curves, surfaces and custom properties come in collections of
// different types that share only GetCount and GetFactory. The callbacks refer to each factory's
// event and description, so the factories must stay in place until Disconnect.
template<class Factories>
void CAudioPluginConnections::ListenTo(Factories& factories, Core::ICommand& itemChanged)
{
    for (int index = 0; index < factories.GetCount(); ++index)
    {
        auto& factory = factories.GetFactory(index);
        dirtyCallbacks.push_back(std::make_unique<CItemChangedCallback>(
            factory.GetValueChangedEvent(), factory.GetInfo(), itemChanged));
    }
}

void CAudioPluginConnections::Connect(InputParamValues* inputs, const OutputParamValues* outputs,
                                      Core::ICommand* itemChanged)
{
    // Without this a second Connect would add a second listener to each item, and one change would
    // run itemChanged twice.
    Disconnect();
    const CAudioPluginOptions& options = internals.GetOptions();
    DSP::IFilter* core = internals.GetCore();
    // Starting from a new record matters for the entries set only under a condition below, such as
    // the package info, the processing state or the CPU meter: they would otherwise keep what an
    // earlier connection put there.
    record = CGUIConnections();
    record.productInfo = internals.GetProductInfo();
    // The internals' own product info wins; the core's is the fallback, and with neither the entry
    // stays null.
    if (record.productInfo == nullptr && core != nullptr)
        record.productInfo = core->GetProductInfo();
    // GetPackageInfo gives a reference and so cannot say there is none, hence the question first.
    if (internals.HasPackageInfo())
        record.packageInfo = &internals.GetPackageInfo();
    record.ioConfigurations = core != nullptr ? core->GetProcessInfo() : nullptr;
    record.SetFormatName(internals.GetFormatName());
    if (options.audioIOConfigurationEnabled)
        record.ioConfigurationValue = &internals.GetAudioIOConfiguration();
    // The internals fill several roles in the record: processing values here, then preset state,
    // editor state and, if enabled, CPU meter.
    record.processingValues = &internals;
    record.inputParameters = inputs;
    record.inputStrings = &internals.GetInputStrings();
    record.inputCurves = &internals.GetInputCurves();
    record.inputSurfaces = &internals.GetInputSurfaces();
    record.inputProperties = &internals.GetInputCustomProperties();
    record.outputParameters = outputs;
    record.privateOutputs = &internals.GetPrivateOutputs();
    record.outputStrings = &internals.GetOutputStrings();
    record.outputCurves = &internals.GetOutputCurves();
    record.outputSurfaces = &internals.GetOutputSurfaces();
    record.outputProperties = &internals.GetOutputCustomProperties();
    record.pluginModel = internals.GetPluginModel();
    record.presetStateObject = &internals;
    record.historyManager = history.get();
    record.midiController = &internals.GetMIDIController();
    record.midiControllerInfo = &internals.GetMIDIControllerInfo();
    record.defaultSettings = &internals.GetStaticSettings().GetDefaultSettings();
    record.inputUsesGlobalSettings = midiInputDefault.get();
    record.outputUsesGlobalSettings = midiOutputDefault.get();
    record.programChangeChannel = midiProgramChangeChannel.get();
    record.cycleInBank = cycleNextPrevPresetInBank.get();
    record.presetsManager = &internals.GetPresets();
    record.dataPaths = &internals.GetStaticSettings().GetFilePaths();
    record.options = options;
    record.periodicCommand = &internals.editorIdleCommand;
    record.customPropertyInitFactory = customPropInitFactory.get();
    if (core != nullptr && core->GetInternalState() != nullptr)
    {
        // Made by the first Connect that finds a core with a running state and reused by later
        // ones. It works under the internals' dspStateLock.
        if (dspStateFactory == nullptr)
            dspStateFactory =
                std::make_unique<CDSPStatePropertyFactory>(*core, internals.dspStateLock);
        record.processingState = dspStateFactory.get();
    }
    record.editorState = &internals;
    if (options.cpuMeterEnabled)
        record.cpuMeter = &internals;
    record.guiExtra = internals.GetGUIExtra();
    // Without a command nothing is listened to, yet the record is still complete. The numeric
    // input parameters get no listener here in either case.
    if (itemChanged != nullptr)
    {
        ListenTo(internals.GetInputStrings(), *itemChanged);
        ListenTo(internals.GetInputCurves(), *itemChanged);
        ListenTo(internals.GetInputSurfaces(), *itemChanged);
        ListenTo(internals.GetInputCustomProperties(), *itemChanged);
    }
    CreateSelfPlugins(inputs);
}

// Gives each property marked as self plug-in a slot value that holds a wrapper around the running
// plug-in. The inputs may be null; the wrapper then has no parameter to follow.
void CAudioPluginConnections::CreateSelfPlugins(InputParamValues* inputs)
{
    Internals::InputCustomProperties& properties = internals.GetInputCustomProperties();
    for (int index = 0; index < properties.GetCount(); ++index)
    {
        auto& factory = properties.GetFactory(index);
        if (!IsSelfPlugin(factory.GetInfo()))
            continue;
        std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(CreatePluginHolder());
        auto* holder = value != nullptr ? static_cast<IPluginHolderPropertyValue*>(
                                              value->GetInterface(
                                                  IPluginHolderPropertyValue::
                                                      kInterfaceId))
                                        : nullptr;
        // Either the module has no slot value or the object made is not a holder. The property
        // keeps the value it had, and the unique pointer frees the object.
        if (holder == nullptr)
            continue;
        auto wrapper = std::make_shared<CAudioPluginCoreWrapper>(internals, inputs);
        holder->SetPlugin(wrapper, internals.GetOptions().selfPluginText);
        // Moved only after the holder has its share, because the move empties the local pointer.
        // The share kept here is what lets Disconnect reach the wrapper later.
        selfPlugins.push_back(std::move(wrapper));
        // The value is handed over last, with its plug-in already set, and release gives up
        // ownership so that it is not freed twice.
        factory.AdoptValue(value.release());
    }
}

void CAudioPluginConnections::Disconnect() noexcept
{
    // Destroying a callback takes its listener off the event, so itemChanged is not run from here
    // on. A repeated Disconnect finds both lists empty and does nothing.
    dirtyCallbacks.clear();
    // Clearing the list drops only one share of each wrapper. A property value may keep it alive,
    // so it has to let go of the adapter's parameters explicitly first.
    for (const auto& wrapper : selfPlugins)
        wrapper->Detach();
    selfPlugins.clear();
}

void CAudioPluginInternalsBase::ConnectPluginObjects(InputParamValues* inputs,
                                                     const OutputParamValues* outputs,
                                                     Core::ICommand* itemChanged,
                                                     Core::ICommand* outputsUpdated)
{
    // Made on the first call, even one that disconnects, and kept afterwards, so the undo history
    // lasts across reconnections.
    if (connections == nullptr)
        connections = std::make_unique<CAudioPluginConnections>(*this);
    // One of the two is enough: inputs without outputs still connects, and only two nulls
    // disconnect.
    const bool isConnecting = inputs != nullptr || outputs != nullptr;
    // The editor and the instance model may hold the adapter's objects: they let go before the
    // objects are disconnected.
    if (gui != nullptr && !isConnecting)
        gui->SetConnections(nullptr);
    if (pluginModel != nullptr && !isConnecting)
        pluginModel->SetConnections(nullptr);
    if (isConnecting)
        connections->Connect(inputs, outputs, itemChanged);
    else
        connections->Disconnect();
    // Runs on both paths; when disconnecting, both pointers are null here. The notifier below is
    // likewise passed on as given, whichever path was taken.
    ConnectParamValues(inputs, outputs);
    SetIdleNotifier(outputsUpdated);
    // Loads the models with the filled record, then hands it to the editor; no lock of the
    // internals is held.
    if (pluginModel != nullptr && isConnecting)
        pluginModel->SetConnections(&connections->GetRecord());
    if (gui != nullptr && isConnecting)
        gui->SetConnections(&connections->GetRecord());
}

const CGUIConnections& CAudioPluginInternalsBase::GetGUIConnections() const noexcept
{
    // Lets callers have a valid reference before the first connection. That first connection makes
    // this function return a different object, so a reference kept from earlier would go on
    // showing the empty record.
    static const CGUIConnections kEmpty;
    return connections != nullptr ? connections->GetRecord() : kEmpty;
}

} // namespace Mirren::Audio::Plugin
