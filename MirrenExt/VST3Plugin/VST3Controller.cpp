// The edit controller's parameter list: the plug-in's own parameters through their adapters,
// then the program parameter and the MIDI parameters that only the host's automation uses.
#include "MirrenExt/VST3Plugin/VST3Controller.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/ThreadUpdateNotifier.h"
#include "Mirren/CoreUtilities/ShortenLabel.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueText.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/System/UTF8.h"
#include "MirrenExt/VST3Plugin/VST3Guard.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "MirrenExt/VST3Plugin/VST3PlugEditor.h"
#include "MirrenExt/VST3Plugin/VST3Text.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

namespace MirrenExt::VST3Plugin
{
namespace
{
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;
namespace Objects = Mirren::DataModel::Objects;

// The title limit equals the 128 units of the host's title field; the short title is held to 8.
constexpr int kTitleLength = 128;
constexpr int kShortTitleLength = 8;
// Goes before an output's title, so an input and an output of the same name can be told apart in
// the host's list.
constexpr const char* kOutputPrefix = "OUT:";

template<class Interface>
bool MatchesIid(const Steinberg::TUID iid)
{
    return Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid);
}

// A steady clock, so the time between two rereads cannot come out negative when the system time is
// changed. The values only mean something as differences.
int64_t NowMs() noexcept
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// VST3 counts steps, not states: 1 is a switch, 0 is continuous, and an integer range of -12 to 12
// gives 24 steps for its 25 values.
int32_t GetStepCount(const Objects::IConstParamInfo& description)
{
    const Objects::ParamType type = description.GetType();
    if (type == Objects::kParamTypeBoolean || type == Objects::kParamTypeTrigger)
        return 1;
    if (type == Objects::kParamTypeInteger)
        return static_cast<int32_t>(description.GetMax() - description.GetMin());
    return 0;
}
} // namespace

CVST3Controller::CVST3Controller(Mirren::Audio::Plugin::CAudioPluginInternalsBase& internals,
                                 Mirren::Audio::Plugin::IThreadUpdateNotifier& notifier,
                                 Mirren::Core::ICommand* refreshLatency,
                                 Steinberg::FUnknown* component,
                                 CVST3MainThreadInvoker* mainThreadQueue,
                                 Mirren::Core::ICommand* hostCalled)
    : component(component), mainThreadQueue(mainThreadQueue), notifier(notifier),
      internals(internals), refreshLatencyCommand(refreshLatency), hostCalledCommand(hostCalled)
{
    auto& midi = internals.GetMIDIController();
    const int32_t inputsCount = internals.GetInputParamsInfo().GetCount();
    const int32_t outputsCount = internals.GetOutputParamsInfo().GetCount();
    // Inputs take the ids from 0 and outputs follow them: with 10 inputs and 3 outputs, the
    // outputs are 10 to 12. FindOwnAdapter relies on the same split.
    inputAdapters = std::make_unique<CVST3ParamsAdapter>(internals.GetInputParamsInfo(),
                                                         midi.GetInputSettings(), 0);
    outputAdapters = std::make_unique<CConstVST3ParamsAdapter>(
        internals.GetOutputParamsInfo(), midi.GetOutputSettings(), inputsCount);
    // The notifier from the start, not only with a host's handler: it is what keeps the
    // adapters' events off the audio thread.
    inputAdapters->SetHandlers(nullptr, &notifier);
    outputAdapters->SetHandlers(nullptr, &notifier);
    // Hands out raw pointers to the adapters and to two command members, so it has to come after
    // the adapters are made.
    internals.ConnectPluginObjects(inputAdapters.get(), outputAdapters.get(), &dirtyCommand,
                                   &outputsRefreshCommand);
    // These are addresses inside the input adapters, valid only until ReleaseAdapters.
    internals.ConnectInputParams(&inputAdapters->GetPlainValues(),
                                 &inputAdapters->GetRevision());
    // Continuing with 10 inputs and 3 outputs, id 13 is the program parameter, the program changes
    // start at 14, the controllers at 14 + kMIDIChannels, and the main-thread call is 13 +
    // kExtraParams. The tests on the extra index in the methods below must keep to this order.
    programChangeBaseId = inputsCount + outputsCount + 1;
    controllerBaseId = inputsCount + outputsCount + 1 + kMIDIChannels;
    mainThreadCallId = inputsCount + outputsCount + kExtraParams;
    // Set back by a whole period, so the first changed read-out need not wait for one.
    lastValuesRereadMs.store(NowMs() - kOutputsRereadPeriodMs);
}

CVST3Controller::~CVST3Controller() = default;

tresult PLUGIN_API CVST3Controller::queryInterface(const Steinberg::TUID iid, void** obj)
{
    if (obj == nullptr)
        return Steinberg::kInvalidArgument;
    // The casts pick the right base of an object with several interfaces; a plain pointer to this
    // would not do. FUnknown is answered through IEditController, so asking for it gives the same
    // pointer each time, as COM-style identity requires.
    void* found = nullptr;
    if (MatchesIid<Steinberg::FUnknown>(iid) || MatchesIid<Steinberg::Vst::IEditController>(iid) ||
        MatchesIid<Steinberg::IPluginBase>(iid))
        found = static_cast<Steinberg::Vst::IEditController*>(this);
    else if (MatchesIid<Steinberg::Vst::IMidiMapping>(iid))
        found = static_cast<Steinberg::Vst::IMidiMapping*>(this);
    else if (MatchesIid<Steinberg::Vst::IUnitInfo>(iid))
        found = static_cast<Steinberg::Vst::IUnitInfo*>(this);
    *obj = found;
    if (found == nullptr)
        return Steinberg::kNoInterface;
    // The pointer handed out carries its own reference, which the caller releases. A failed query
    // has stored null and adds none.
    addRef();
    return kResultOk;
}

Steinberg::uint32 PLUGIN_API CVST3Controller::addRef()
{
    return static_cast<Steinberg::uint32>(refCount.fetch_add(1) + 1);
}

Steinberg::uint32 PLUGIN_API CVST3Controller::release()
{
    // The atomic subtraction lets just one caller see zero, even when two threads release
    // together. The count is kept in a local because the object is gone when it is returned.
    const int32_t count = refCount.fetch_sub(1) - 1;
    if (count == 0)
    {
        try
        {
            delete this;
        }
        catch (...)
        {
            // Nothing may reach the host.
        }
    }
    return static_cast<Steinberg::uint32>(count);
}

tresult PLUGIN_API CVST3Controller::initialize(Steinberg::FUnknown*)
{
    // The constructor has already made and connected the adapters, so nothing is taken from the
    // host context.
    return kResultOk;
}

tresult PLUGIN_API CVST3Controller::terminate()
{
    // Goes through setComponentHandler so that the adapters and the second handler interface let
    // go too. A repeated call finds null and does nothing.
    if (componentHandler != nullptr)
        static_cast<void>(setComponentHandler(nullptr));
    return kResultOk;
}

// The state lives in the component.
tresult PLUGIN_API CVST3Controller::setComponentState(Steinberg::IBStream*)
{
    return Steinberg::kNotImplemented;
}

tresult PLUGIN_API CVST3Controller::setState(Steinberg::IBStream*)
{
    return Steinberg::kNotImplemented;
}

tresult PLUGIN_API CVST3Controller::getState(Steinberg::IBStream*)
{
    return Steinberg::kNotImplemented;
}

// Also the first id after the plug-in's own parameters. Subtracting it from an id gives the extra
// index used below: 0 is the program parameter, 1 to kMIDIChannels the program changes, then the
// controllers up to kExtraParams - 1, and kExtraParams the main-thread call.
int32_t CVST3Controller::GetOwnParamsCount() const
{
    return internals.GetInputParamsInfo().GetCount() + internals.GetOutputParamsInfo().GetCount();
}

// Null for an id past the plug-in's own parameters, which is how the text methods turn down the
// extra ones.
CVST3ParamAdapter* CVST3Controller::FindOwnAdapter(Steinberg::Vst::ParamID id) const
{
    // Ids are unsigned 32-bit, so the wider signed type keeps a huge id huge instead of turning it
    // negative and letting it pass the first test.
    const auto index = static_cast<int64_t>(id);
    const int32_t inputsCount = inputAdapters->GetAdaptersCount();
    if (index < inputsCount)
        return inputAdapters->FindAdapter(static_cast<int>(index));
    if (index - inputsCount < outputAdapters->GetAdaptersCount())
        return outputAdapters->FindAdapter(static_cast<int>(index - inputsCount));
    return nullptr;
}

Steinberg::int32 PLUGIN_API CVST3Controller::getParameterCount()
{
    return GetOwnParamsCount() + kExtraParams + kMainThreadCallParams;
}

tresult PLUGIN_API CVST3Controller::getParameterInfo(Steinberg::int32 paramIndex,
                                                     Steinberg::Vst::ParameterInfo& info)
{
    return CallGuarded([&]() -> tresult {
        // Filled in before the range test, so a refused index still leaves a defined record. A
        // parameter's id is its place in the list.
        info = Steinberg::Vst::ParameterInfo{};
        info.id = static_cast<Steinberg::Vst::ParamID>(paramIndex);
        info.flags = Steinberg::Vst::ParameterInfo::kCanAutomate;
        const int32_t own = GetOwnParamsCount();
        if (paramIndex < 0 || paramIndex >= own + kExtraParams + kMainThreadCallParams)
            return kResultFalse;
        if (paramIndex < own)
            FillParameterInfo(paramIndex, info);
        else
            FillExtraParameterInfo(paramIndex - own, info);
        return kResultOk;
    });
}

void CVST3Controller::FillParameterInfo(int32_t index, Steinberg::Vst::ParameterInfo& info) const
{
    const int32_t inputsCount = internals.GetInputParamsInfo().GetCount();
    const bool isOutput = index >= inputsCount;
    const Objects::IConstParamInfo& description =
        isOutput ? internals.GetOutputParamsInfo().GetAt(index - inputsCount)
                 : internals.GetInputParamsInfo().GetAt(index);
    // The name the skins show, which a state may change: the host is then asked to read the
    // titles again (kParamTitlesChanged). An empty one would leave the host nothing to show.
    const Mirren::Core::CCharString displayName = Mirren::DataModel::ReadDisplayName(description);
    std::string title = isOutput ? kOutputPrefix : "";
    // The display name comes first, then the plain name, then nothing. The prefix is already in
    // the string, so it counts towards the length limit.
    title += !displayName.IsEmpty()                ? displayName.c_str()
             : description.GetName() != nullptr ? description.GetName()
                                                : "";
    CopyToString128(Mirren::CoreUtilities::ShortenLabel(title.c_str(), kTitleLength, false).c_str(),
             info.title);
    // Taken from the plain name and without the prefix, so a changed display name leaves the short
    // title as it was.
    CopyToString128(
        Mirren::CoreUtilities::ShortenLabel(description.GetName(), kShortTitleLength, false)
            .c_str(),
        info.shortTitle);
    CopyToString128(description.GetUnit(), info.units);
    info.stepCount = GetStepCount(description);
    // "Reset to default" in a host must give the sound of a fresh instance: the description's
    // default on the host's scale, the value a new adapter starts from.
    const CVST3ParamAdapter* adapter = FindOwnAdapter(static_cast<Steinberg::Vst::ParamID>(index));
    info.defaultNormalizedValue = adapter != nullptr ? adapter->GetDefaultNormalized() : 0.0;
    info.unitId = Steinberg::Vst::kRootUnitId;
    // The outputs are the plug-in's read-outs, which the blocks report: no host writes them.
    info.flags = isOutput ? Steinberg::Vst::ParameterInfo::kIsReadOnly
                          : Steinberg::Vst::ParameterInfo::kCanAutomate;
    // The first parameter is the bypass switch, the one IsBypassed reads. The flag is added to
    // those set above, and the read-only test that follows is not made for it.
    if (index == 0)
        info.flags |= Steinberg::Vst::ParameterInfo::kIsBypass;
    // An input the plug-in keeps read-only is nobody's to change: a host neither lists nor
    // automates it.
    else if (!isOutput && Mirren::DataModel::IsReadOnly(&description))
        info.flags =
            Steinberg::Vst::ParameterInfo::kIsReadOnly | Steinberg::Vst::ParameterInfo::kIsHidden;
}

// The caller has preset the flags to automatable, so each branch assigns them anew instead of
// adding to them. The main-thread call is tested before the MIDI ranges; whatever passes all the
// tests is a controller.
void CVST3Controller::FillExtraParameterInfo(int32_t extra,
                                             Steinberg::Vst::ParameterInfo& info) const
{
    using Steinberg::Vst::ParameterInfo;
    if (extra == 0)
    {
        CopyToString128("Factory Preset", info.title);
        CopyToString128("Preset", info.shortTitle);
        info.flags = ParameterInfo::kIsProgramChange;
        return;
    }
    if (extra == kExtraParams)
    {
        // Nobody's to list, set or automate: its changes only bring the host's main thread.
        // Hosts that list hidden parameters all the same show the name, which says so.
        CopyToString128("Host Sync (internal, leave alone)", info.title);
        CopyToString128("Internal", info.shortTitle);
        info.stepCount = 1;
        info.flags = ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden;
        return;
    }
    if (extra <= kMIDIChannels)
    {
        CopyToString128("MIDI Program Change", info.title);
        CopyToString128("MIDI PC", info.shortTitle);
        // Steps are one fewer than entries: programs 0 to 127 make a list of 128.
        info.stepCount = static_cast<Steinberg::int32>(kProgramSteps);
        info.flags = ParameterInfo::kIsProgramChange | ParameterInfo::kIsList;
        // One unit per MIDI channel, numbered from 1 because 0 is the root unit.
        info.unitId = extra;
        return;
    }
    CopyToString128("MIDI Controller", info.title);
    CopyToString128("MIDI Ctrl", info.shortTitle);
    // Without the automation flag a host does not offer these for automation.
    info.flags = 0;
}

tresult PLUGIN_API CVST3Controller::getParamStringByValue(Steinberg::Vst::ParamID id,
                                                          Steinberg::Vst::ParamValue valueNormalized,
                                                          Steinberg::Vst::String128 string)
{
    return CallGuarded([&]() -> tresult {
        const CVST3ParamAdapter* adapter = FindOwnAdapter(id);
        if (adapter == nullptr || string == nullptr)
            return kResultFalse;
        // Converts the value asked about, not the current one, since hosts also ask for the text
        // of values they have not set.
        const double plain = adapter->ToPlain(valueNormalized);
        // The text is a new array that is freed here. It leaves out the unit, which the host has
        // from the parameter's info.
        std::unique_ptr<char[]> text(
            Objects::ValueToTextWithoutUnit(adapter->GetInfo(), plain));
        CopyToString128(text.get(), string);
        return kResultOk;
    });
}

tresult PLUGIN_API CVST3Controller::getParamValueByString(Steinberg::Vst::ParamID id,
                                                          Steinberg::Vst::TChar* string,
                                                          Steinberg::Vst::ParamValue& valueNormalized)
{
    return CallGuarded([&]() -> tresult {
        const CVST3ParamAdapter* adapter = FindOwnAdapter(id);
        if (adapter == nullptr || string == nullptr)
            return kResultFalse;
        const std::string text =
            Mirren::System::UTF16ToUTF8(reinterpret_cast<const char16_t*>(string));
        const Objects::IParamValueToText* converter = adapter->GetInfo().GetValueToText();
        double plain = 0.0;
        // Without a converter, or for text it cannot read, the call fails and leaves the host's
        // value as it was.
        if (converter == nullptr || !converter->TextToValue(text.c_str(), &plain))
            return kResultFalse;
        valueNormalized = adapter->ToNormalized(plain);
        return kResultOk;
    });
}

Steinberg::Vst::ParamValue PLUGIN_API CVST3Controller::normalizedParamToPlain(
    Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized)
{
    // Signed arithmetic makes the plug-in's own ids negative here: with 13 own parameters, id 12
    // gives -1 and id 13 gives 0.
    const int64_t extra = static_cast<int64_t>(id) - GetOwnParamsCount();
    if (extra < 0)
    {
        const CVST3ParamAdapter* adapter = FindOwnAdapter(id);
        return adapter != nullptr ? adapter->ToPlain(valueNormalized) : valueNormalized;
    }
    // The program parameter and the program change parameters count programs 0..127.
    if (extra <= kMIDIChannels)
        return valueNormalized * kProgramSteps;
    return valueNormalized;
}

Steinberg::Vst::ParamValue PLUGIN_API CVST3Controller::plainParamToNormalized(
    Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plainValue)
{
    const int64_t extra = static_cast<int64_t>(id) - GetOwnParamsCount();
    if (extra < 0)
    {
        const CVST3ParamAdapter* adapter = FindOwnAdapter(id);
        return adapter != nullptr ? adapter->ToNormalized(plainValue) : plainValue;
    }
    // The exact inverse range of normalizedParamToPlain: the highest program maps to 1. Neither
    // direction rounds to a whole program.
    if (extra <= kMIDIChannels)
        return plainValue * (1.0 / kProgramSteps);
    return plainValue;
}

Steinberg::Vst::ParamValue PLUGIN_API CVST3Controller::getParamNormalized(
    Steinberg::Vst::ParamID id)
{
    const int64_t extra = static_cast<int64_t>(id) - GetOwnParamsCount();
    if (extra < 0)
    {
        const CVST3ParamAdapter* adapter = FindOwnAdapter(id);
        return adapter != nullptr ? adapter->GetNormalized() : 0.0;
    }
    // Extra index 1 is array place 0, and the first controller, at kMIDIChannels + 1, is place 0
    // of its own array. The program parameter has no stored value and reads as 0, as does an
    // unknown id.
    if (extra >= 1 && extra <= kMIDIChannels)
        return programChangeValues[static_cast<size_t>(extra - 1)];
    if (extra > kMIDIChannels && extra < kExtraParams)
        return controllerValues[static_cast<size_t>(extra - 1 - kMIDIChannels)];
    if (extra == kExtraParams)
        return mainThreadCallValue.load();
    return 0.0;
}

tresult PLUGIN_API CVST3Controller::setParamNormalized(Steinberg::Vst::ParamID id,
                                                       Steinberg::Vst::ParamValue value)
{
    // Sorts the value by id: an input is written, an output is refused, a MIDI value is only
    // stored, and an id past the last parameter fails.
    return CallGuarded([&]() -> tresult {
        const int64_t extra = static_cast<int64_t>(id) - GetOwnParamsCount();
        if (extra < 0)
        {
            CVST3ParamAdapter* adapter = FindOwnAdapter(id);
            // A value the blocks reported comes back late, when the plug-in may have moved on.
            if (adapter != nullptr && !adapter->IsReportedValue(value))
            {
                // The outputs are read-only.
                if (adapter->IsOutput())
                    RefuseHostValue(*adapter, value);
                // The write happens inside this condition: an output stops at the first test and
                // is not written. Only a change that counts as the host's own is noted, with the
                // id serving as input index because inputs start at 0.
                if (!adapter->IsOutput() &&
                    adapter->IsHostsOwnChange(adapter->SetNormalizedFromHost(value)))
                    internals.NoteOutsideChange(static_cast<int>(id), adapter->GetValue());
            }
        }
        else if (extra >= 1 && extra <= kMIDIChannels)
            programChangeValues[static_cast<size_t>(extra - 1)] = value;
        else if (extra > kMIDIChannels && extra < kExtraParams)
            controllerValues[static_cast<size_t>(extra - 1 - kMIDIChannels)] = value;
        else if (extra == kExtraParams)
            mainThreadCallValue.store(value);
        else if (extra > kExtraParams)
            return kResultFalse;
        // Runs after the value is in place, and for the program parameter too although nothing is
        // stored for it. An unknown id has already returned, and after DetachAdapters there is no
        // command.
        if (hostCalledCommand != nullptr)
            hostCalledCommand->Execute();
        return kResultOk;
    });
}

tresult PLUGIN_API CVST3Controller::setComponentHandler(Steinberg::Vst::IComponentHandler* handler)
{
    return CallGuarded([&]() -> tresult {
        // The same handler again leaves the reference counts alone.
        if (handler == componentHandler)
            return kResultOk;
        if (componentHandler != nullptr)
            componentHandler->release();
        componentHandler = handler;
        if (componentHandler != nullptr)
            componentHandler->addRef();
        // The adapters may already be gone when terminate comes here after ReleaseAdapters. The
        // notifier is passed even with a null handler, as in the constructor.
        if (inputAdapters != nullptr)
        {
            inputAdapters->SetHandlers(componentHandler, &notifier);
            outputAdapters->SetHandlers(componentHandler, &notifier);
        }
        // This pointer came from the previous handler, so it is dropped before the new one is
        // asked.
        if (componentHandler2 != nullptr)
            componentHandler2->release();
        componentHandler2 = nullptr;
        if (componentHandler != nullptr)
        {
            // A successful query brings its own reference, the one released above at the next
            // change. If the host lacks the interface the member stays null and OnDirty does
            // nothing.
            void* found = nullptr;
            if (componentHandler->queryInterface(Steinberg::Vst::IComponentHandler2::iid,
                                                 &found) == kResultOk)
                componentHandler2 = static_cast<Steinberg::Vst::IComponentHandler2*>(found);
        }
        return kResultOk;
    });
}

Steinberg::IPlugView* PLUGIN_API CVST3Controller::createView(Steinberg::FIDString name)
{
    // The editor is the one view type offered; other names, a missing name or a plug-in without a
    // GUI give null.
    if (name == nullptr || std::strcmp(name, Steinberg::Vst::ViewType::kEditor) != 0)
        return nullptr;
    Mirren::Audio::Plugin::IPluginGUI* const gui = internals.GetGUI();
    if (gui == nullptr)
        return nullptr;
    // An exception must not cross into the host, so a failed construction looks like having no
    // view.
    try
    {
        return new CVST3PlugEditor(gui, component, nullptr, mainThreadQueue);
    }
    catch (...)
    {
        return nullptr;
    }
}

bool CVST3Controller::IsBypassed() const noexcept
{
    // Reads the plain value of input 0, the parameter announced with the bypass flag; above 0.5 is
    // on. Needs the adapters to exist.
    return inputAdapters->GetPlainValues().GetAt(0) > 0.5;
}

void CVST3Controller::RestartForLatency()
{
    // Makes the host ask for the latency again. VST3 wants restart requests on the main thread, so
    // callers of these restart methods have to be there.
    if (componentHandler != nullptr)
        componentHandler->restartComponent(Steinberg::Vst::kLatencyChanged);
}

void CVST3Controller::RestartForTitles()
{
    if (componentHandler != nullptr)
        componentHandler->restartComponent(Steinberg::Vst::kParamTitlesChanged);
}

void CVST3Controller::TakeOutputValues(
    const Mirren::Containers::IConstValueVector<double>& values) noexcept
{
    // The smaller count keeps both lists in range if their lengths differ.
    const int count = std::min(values.GetCount(), outputAdapters->GetAdaptersCount());
    bool isChanged = false;
    for (int index = 0; index < count; ++index)
    {
        CVST3ParamAdapter& adapter = outputAdapters->GetAdapter(index);
        const double value = values.GetAt(index);
        // Compared before the write below replaces the old value. One difference is enough, so
        // later values are no longer compared, though they are still written.
        isChanged = isChanged || adapter.GetValue() != value;
        if (adapter.IsCaptured())
            adapter.SetValue(value);
        else
            adapter.SetPlainFromPlugin(value);
    }
    // Calls no host function here: it leaves a flag that IsOutputsRereadDue tests and
    // RereadOutputs acts on.
    if (isChanged)
        isOutputsRereadOwed.store(true);
}

void CVST3Controller::ReportOwedValues(Steinberg::Vst::IParameterChanges& outputs) noexcept
{
    inputAdapters->ReportOwedValues(outputs);
    outputAdapters->ReportOwedValues(outputs);
}

void CVST3Controller::RefreshParams()
{
    // Both refreshes run before the test; put straight into the condition, the outputs would be
    // skipped whenever the inputs owe a reread. Without a handler the owed values are not
    // forgotten.
    const bool isInputsRereadOwed = inputAdapters->RefreshHost();
    const bool isOutputsRereadOwed = outputAdapters->RefreshHost();
    if ((isInputsRereadOwed || isOutputsRereadOwed) && componentHandler != nullptr)
    {
        // Before the host reads: a value changed while it reads is owed again.
        inputAdapters->ForgetOwedValues();
        outputAdapters->ForgetOwedValues();
        RestartForValues();
    }
}

// Limits how often the host is asked: read-outs that change with each block become due once per
// period. RereadOutputs tests only the flag, so the spacing depends on the caller asking here
// first.
bool CVST3Controller::IsOutputsRereadDue() const noexcept
{
    return isOutputsRereadOwed.load() &&
           NowMs() - lastValuesRereadMs.load() >= kOutputsRereadPeriodMs;
}

void CVST3Controller::RereadOutputs()
{
    // Without a handler the flag stays raised, so the reread is still owed once one is set.
    if (isOutputsRereadOwed.load() && componentHandler != nullptr)
        RestartForValues();
}

// Needs a handler; both callers test for it. The host reads inputs and outputs alike, so a reread
// made for the inputs settles the outputs' flag as well.
void CVST3Controller::RestartForValues()
{
    // Before the host reads: a read-out changed while it reads is owed again.
    isOutputsRereadOwed.store(false);
    lastValuesRereadMs.store(NowMs());
    componentHandler->restartComponent(Steinberg::Vst::kParamValuesChanged);
}

void CVST3Controller::RefuseHostValue(CVST3ParamAdapter& output, double value) noexcept
{
    // If the host sent the value the output already has, its copy is right and nothing is owed.
    if (value == output.GetNormalized())
        return;
    // The host's copy is to be the measured value again: the next block carries it, and the
    // host is asked to read every value again.
    output.OweHostCopy();
    isOutputsRereadOwed.store(true);
}

// Unlike setting a null handler, this takes the notifier away too, and setParamNormalized no
// longer runs the host-called command.
void CVST3Controller::DetachAdapters() noexcept
{
    hostCalledCommand = nullptr;
    inputAdapters->SetHandlers(nullptr, nullptr);
    outputAdapters->SetHandlers(nullptr, nullptr);
}

// Ends the life of the values whose addresses the constructor gave to the internals. The parameter
// methods use the adapters without a null test, so they must not be called after this.
void CVST3Controller::ReleaseAdapters() noexcept
{
    inputAdapters.reset();
    outputAdapters.reset();
}

void CVST3Controller::OnOutputsRefreshed()
{
    // Comes before the test for a core, so the latency is refreshed even when there is none to
    // read values from.
    if (refreshLatencyCommand != nullptr)
        refreshLatencyCommand->Execute();
    const Mirren::Audio::DSP::IFilter* core = internals.GetCore();
    if (core == nullptr)
        return;
    const auto& values = core->GetOutputParamsValues();
    const int count = std::min(values.GetCount(), outputAdapters->GetAdaptersCount());
    // Copies the core's current read-outs, captured or not, through SetValue, and unlike
    // TakeOutputValues raises no reread flag.
    for (int index = 0; index < count; ++index)
        outputAdapters->GetAdapter(index).SetValue(values.GetAt(index));
}

void CVST3Controller::OnDirty()
{
    // The dirty mark belongs to the second handler interface; a host without it is simply not
    // told.
    if (componentHandler2 != nullptr)
        componentHandler2->setDirty(true);
}

} // namespace MirrenExt::VST3Plugin
