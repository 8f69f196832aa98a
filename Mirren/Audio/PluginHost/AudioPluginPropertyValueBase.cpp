// The plug-in slot value's common part: holding and setting up the plug-in, the slot settings
// and their stored form, and the shell chooser and load error box.
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/IOConfigurationQueries.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/PluginHost/AudioPluginWrapper.h"
#include "Mirren/Audio/PluginHost/PluginSlotDialogs.h"
#include "Mirren/Audio/PluginHost/PluginValueFactory.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Serialization/DataStream.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost
{

namespace
{

// Keeps one shared plug-in set up for the format the host asks for. A request is stored as given
// in processingSetup, fitted by the optional adapter into effectiveSetup, and combined with the
// channel map in InitializePlugin, which hands the result to the plug-in's processor. A changed
// map or setup leads straight there, while changed oversampling goes through Reload, because the
// ratio decides in SetPlugin whether the plug-in is wrapped. Reading stored settings alters the
// members and reports a change, but initializes nothing. Shell choice and load errors go through
// the slot dialogs and fall back to stderr when there are none.
constexpr char kIOMapEntry[] = "ioMap";
constexpr char kRatioEntry[] = "oversamplingRatio";
constexpr char kQualityEntry[] = "oversamplingQuality";
constexpr char kInfiniteTailEntry[] = "infiniteTail";
constexpr char kLatencyEntry[] = "latency";

constexpr char kShellTitleSuffix[] = " Plug-In Shell - Select";
constexpr char kShellPrompt[] = "Please select the plug-in to insert:";
constexpr char kLoadFailureTitle[] = "Error Loading the Plug-In";

// Compares exactly, the sample rate included. A setup field left out of this comparison could
// change without SetProcessingSetup noticing, and the plug-in would keep running with the old
// value.
bool IsSameProcessingSetup(const Plugin::CCustomPropertyProcessingSetup& a,
                           const Plugin::CCustomPropertyProcessingSetup& b) noexcept
{
    return a.sampleRate == b.sampleRate && a.maxBlockSize == b.maxBlockSize &&
           a.ioConfigIndex == b.ioConfigIndex && a.inputChannels == b.inputChannels &&
           a.outputChannels == b.outputChannels && a.inputBusses == b.inputBusses &&
           a.outputBusses == b.outputBusses;
}

} // namespace

CAudioPluginPropertyValue::CAudioPluginPropertyValue() = default;

// The copy shares the plug-in instance and has its own map and settings. Initializing through
// either value therefore acts on the same plug-in.
CAudioPluginPropertyValue::CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other)
    : plugin(other.plugin), ioMap(other.ioMap), oversamplingRatio(other.oversamplingRatio),
      oversamplingQuality(other.oversamplingQuality), isInfiniteTail(other.isInfiniteTail),
      latency(other.latency), processingSetup(other.processingSetup),
      effectiveSetup(other.effectiveSetup), setupAdapter(other.setupAdapter)
{
}

CAudioPluginPropertyValue::~CAudioPluginPropertyValue() = default;

void CAudioPluginPropertyValue::SetIOMap(const DSP::CProcessorIOMap& map)
{
    // An equal map returns early and spares the plug-in an initialization that would bring nothing
    // new.
    if (map == ioMap)
        return;
    ioMap = map;
    InitializePlugin(false);
}

void CAudioPluginPropertyValue::SetOversampling(double ratio, int32_t quality)
{
    if (ratio == oversamplingRatio && quality == oversamplingQuality)
        return;
    // Both values are stored before the reload, so that a plug-in handed to SetPlugin from then on
    // is wrapped with the new ones.
    oversamplingRatio = ratio;
    oversamplingQuality = quality;
    Reload();
}

void CAudioPluginPropertyValue::SetProcessingSetup(Plugin::CCustomPropertyProcessingSetup setup)
{
    // An adapter connected since the last set-up may fit the same request otherwise.
    const Plugin::CCustomPropertyProcessingSetup adapted = AdaptSetup(setup);
    // Both the request and its fitted form must be unchanged to skip. If 2 channels are requested
    // again but the adapter now answers 1 instead of 2, the requests match, the fitted forms
    // differ, and the plug-in is initialized.
    if (IsSameProcessingSetup(setup, processingSetup) &&
        IsSameProcessingSetup(adapted, effectiveSetup))
        return;
    // InitializePlugin starts from processingSetup, so the request has to be stored before the
    // call. Storing effectiveSetup as well keeps it current when InitializePlugin returns early,
    // for instance without a plug-in.
    processingSetup = setup;
    effectiveSetup = adapted;
    InitializePlugin(false);
}

// Fits a request to the plug-in by asking the adapter with the plug-in's process info. Without an
// adapter, a plug-in, its processor or its process info, the request comes back unchanged.
Plugin::CCustomPropertyProcessingSetup
CAudioPluginPropertyValue::AdaptSetup(const Plugin::CCustomPropertyProcessingSetup& setup) const
{
    Plugin::IAudioProcessor* const processor =
        plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    const DSP::IProcessInfo* const info =
        processor != nullptr ? processor->GetProcessInfo() : nullptr;
    if (setupAdapter == nullptr || info == nullptr)
        return setup;
    DSP::CAudioInitRequest request;
    request.sampleRate = setup.sampleRate;
    request.maxBlockSize = setup.maxBlockSize;
    request.inputChannels = setup.inputChannels;
    request.outputChannels = setup.outputChannels;
    DSP::CAudioInitRequest answer;
    (void)setupAdapter->MapChannels(answer, *info, request);
    // Starting from a copy of the request keeps what the adapter is not asked about: the
    // configuration index and the bus counts.
    Plugin::CCustomPropertyProcessingSetup adapted = setup;
    adapted.sampleRate = answer.sampleRate;
    adapted.maxBlockSize = answer.maxBlockSize;
    adapted.inputChannels = answer.inputChannels;
    adapted.outputChannels = answer.outputChannels;
    return adapted;
}

// The old adapter goes first, so null metadata, or metadata that creates no adapter, leaves none
// and requests then pass through AdaptSetup unchanged. The plug-in is not initialized here; a new
// adapter takes effect at the next SetProcessingSetup or InitializePlugin.
void CAudioPluginPropertyValue::ConnectMetadata(const Runtime::INamedObjectsFactory* metadata)
{
    setupAdapter.reset();
    if (metadata == nullptr)
        return;
    // The object arrives as an untyped pointer. The cast is valid because the interface id asked
    // for is that of the type cast to, so the two must be changed together.
    auto* const adapter = static_cast<DSP::IAudioInitConfig*>(metadata->CreateObject(
        DSP::IAudioInitConfig::kObjectName, DSP::IAudioInitConfig::kInterfaceId, nullptr));
    if (adapter != nullptr)
        setupAdapter.reset(adapter);
}

// effectiveSetup keeps the values fitted by the old adapter until the next set-up or
// initialization.
void CAudioPluginPropertyValue::DisconnectMetadata() noexcept
{
    setupAdapter.reset();
}

void CAudioPluginPropertyValue::SetCustomPropertyDescription(
    const DataModel::Objects::IConstCustomPropertyInfo& description)
{
    ConnectMetadata(description.GetMetadata());
}

// Takes ownership and replaces the held plug-in; null leaves the slot empty. The new plug-in is
// not initialized here, so InitializePlugin has to follow before it knows the rate and channels.
void CAudioPluginPropertyValue::SetPlugin(std::unique_ptr<Plugin::IAudioPlugin> newPlugin)
{
    // An oversampling slot hands the chain, the editor and the state code the wrapper, which
    // owns the plug-in from here on.
    if (newPlugin != nullptr && oversamplingRatio != 1.0)
    {
        plugin = std::make_shared<CAudioPluginWrapper>(newPlugin.release(), oversamplingRatio,
                                                       oversamplingQuality);
        return;
    }
    plugin = std::shared_ptr<Plugin::IAudioPlugin>(std::move(newPlugin));
}

// Takes the pointer as it is and adds no wrapper, even at a ratio other than 1.0. A plug-in shared
// from an oversampling value is already the wrapper, and wrapping it again would oversample twice.
void CAudioPluginPropertyValue::SetSharedPlugin(
    std::shared_ptr<Plugin::IAudioPlugin> newPlugin) noexcept
{
    plugin = std::move(newPlugin);
}

// Gives up this value's share only; the plug-in lives on while a copy of the value still holds it.
void CAudioPluginPropertyValue::ReleasePlugin() noexcept
{
    plugin.reset();
}

// Does nothing until there is a plug-in with a processor and a sample rate above zero, so the map
// and the setup may be set in either order before the plug-in arrives. applyDefaults is passed on
// in the configuration; the setters here pass false.
void CAudioPluginPropertyValue::InitializePlugin(bool applyDefaults)
{
    if (plugin == nullptr || processingSetup.sampleRate <= 0.0)
        return;
    Plugin::IAudioProcessor* processor = plugin->GetAudioProcessor();
    if (processor == nullptr)
        return;
    // Fitted again rather than reused, because the plug-in or the adapter may have changed since
    // SetProcessingSetup ran.
    effectiveSetup = AdaptSetup(processingSetup);
    const Plugin::CCustomPropertyProcessingSetup& setup = effectiveSetup;
    DSP::CFilterInitConfig config;
    config.applyDefaults = applyDefaults;
    config.maxBlockSize = setup.maxBlockSize;
    // A map count of zero or more overrides the setup, and a negative one means automatic. With 2
    // channels in the setup, a map count of 1 gives 1, 0 gives none and -1 gives 2.
    config.inputChannels =
        ioMap.GetInputsCount() >= 0 ? ioMap.GetInputsCount() : setup.inputChannels;
    config.outputChannels =
        ioMap.GetOutputsCount() >= 0 ? ioMap.GetOutputsCount() : setup.outputChannels;
    // The set-up's configuration index is the host's own; the plug-in's layout is the one of
    // its own list that fits the channels it is given, no more than it offers.
    config.selectedConfiguration = -1;
    if (const DSP::IProcessInfo* const info = processor->GetProcessInfo())
    {
        // The counts are capped before the search, so the layout is looked up for channels the
        // plug-in has: 6 requested of a plug-in with 2 inputs becomes 2. Without process info
        // there is no cap and the configuration stays -1.
        config.inputChannels = std::min(config.inputChannels, info->GetInputsInfo().GetCount());
        config.outputChannels = std::min(config.outputChannels, info->GetOutputsInfo().GetCount());
        config.selectedConfiguration =
            DSP::FindBestIOConfiguration(*info, config.inputChannels, config.outputChannels,
                                         std::max(setup.inputBusses, 0),
                                         std::max(setup.outputBusses, 0));
    }
    processor->Initialize(setup.sampleRate, config);
}

// Forwards to the other overload so that the list of ids exists once. Casting const away is
// harmless as long as that overload only looks up addresses and changes no member.
const void* CAudioPluginPropertyValue::GetInterface(const char* id) const
{
    return const_cast<CAudioPluginPropertyValue*>(this)->GetInterface(id);
}

// The answers are borrowed pointers. A known id can still give null, as the plug-in's does while
// the slot is empty.
void* CAudioPluginPropertyValue::GetInterface(const char* id)
{
    if (id == nullptr)
        return nullptr;
    // IsSlotPartEqual casts this untyped pointer back to this class, so it must be the address of
    // the whole object and not of one of its bases.
    if (Core::StringEquals(id, kClassId))
        return this;
    if (Core::StringEquals(id, Plugin::IAudioPlugin::kInterfaceId))
        return plugin.get();
    // The cast picks the base's own address before the type is lost in the untyped return. With
    // several bases these addresses can differ, and returning plain this would give callers a
    // wrong pointer.
    if (Core::StringEquals(id, Plugin::IProcessingSetupTarget::kInterfaceId))
        return static_cast<Plugin::IProcessingSetupTarget*>(this);
    if (Core::StringEquals(id, Plugin::ICustomPropertyDescriptionTarget::kInterfaceId))
        return static_cast<Plugin::ICustomPropertyDescriptionTarget*>(this);
    if (Core::StringEquals(id, Plugin::IAudioProcessingOptions::kInterfaceId))
        return static_cast<Plugin::IAudioProcessingOptions*>(this);
    if (Core::StringEquals(id, DSP::IProcessorIOMap::kInterfaceId))
        return static_cast<DSP::IProcessorIOMap*>(&ioMap);
    return Runtime::AnswerInterface<IAudioPluginPropertyValue,
                                    DataModel::Objects::IDynamicPropertyValue,
                                    Runtime::IDynamicObject>(*this, id);
}

// Answers false even for the value itself, so values of this class count as different here.
// IsSlotPartEqual is the comparison that looks at the settings.
bool CAudioPluginPropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
    static_cast<void>(other);
    return false;
}

// A value of another class answers null for kClassId and counts as unequal. The plug-in itself and
// the latency are left out of the comparison.
bool CAudioPluginPropertyValue::IsSlotPartEqual(const IDynamicPropertyValue& other) const
{
    const auto* value = static_cast<const CAudioPluginPropertyValue*>(
        static_cast<const Runtime::IDynamicObject&>(other).GetInterface(kClassId));
    // The oversampling and the tail are compared too: a copy that differs only there is a change
    // of the slot that the property must take.
    return value != nullptr && value->ioMap == ioMap &&
           value->oversamplingRatio == oversamplingRatio &&
           value->oversamplingQuality == oversamplingQuality &&
           value->isInfiniteTail == isInfiniteTail;
}

// Returns the last offered ratio that is not above the given one, which relies on the offered list
// being in ascending order. If 1, 2 and 4 were offered, 3 would give 2. A ratio below the first
// entry, or NaN, which fails the comparison, gives the first entry.
double CAudioPluginPropertyValue::HoldOversamplingRatio(double ratio) noexcept
{
    double held = kOfferedOversamplingRatios[0];
    for (const double offered : kOfferedOversamplingRatios)
    {
        if (offered <= ratio)
            held = offered;
    }
    return held;
}

bool CAudioPluginPropertyValue::SerializeSlotSettings(Serialization::IWriteDataStream& stream) const
{
    bool isWritten = stream.WriteObject(kIOMapEntry, ioMap);
    // The write stands left of && here and below, so the remaining entries are still written after
    // one fails, and the failure is kept in the result.
    isWritten = stream.WriteDouble(kRatioEntry, oversamplingRatio) && isWritten;
    isWritten = stream.WriteInt32(kQualityEntry, oversamplingQuality) && isWritten;
    isWritten = stream.WriteBool(kInfiniteTailEntry, isInfiniteTail) && isWritten;
    return stream.WriteInt32(kLatencyEntry, latency) && isWritten;
}

// An entry missing from an incremental stream keeps its current value; one missing from a full
// stream goes back to its default. The answer is true when the map or the oversampling changed. A
// new tail or latency is taken without being reported, and the caller has to apply the change to
// the plug-in.
bool CAudioPluginPropertyValue::DeserializeSlotSettings(Serialization::IReadDataStream& stream)
{
    const bool isIncremental = stream.IsIncremental();
    bool isChanged = false;
    // Reading into a copy keeps ioMap intact if the read fails, and leaves the old map to compare
    // with.
    DSP::CProcessorIOMap readMap(ioMap);
    if (!stream.ReadObject(kIOMapEntry, readMap))
    {
        // A map that could not be read whole is not taken; a full stream without one means the
        // automatic map.
        readMap = ioMap;
        if (!isIncremental)
            readMap.Reset();
    }
    if (readMap != ioMap)
    {
        ioMap = readMap;
        isChanged = true;
    }
    double ratio = isIncremental ? oversamplingRatio : kDefaultOversamplingRatio;
    int32_t quality = isIncremental ? oversamplingQuality : kDefaultOversamplingQuality;
    // The fallback is assigned again after a failed read, so the outcome does not depend on what
    // that read left in the variable.
    if (!stream.ReadDouble(kRatioEntry, ratio))
        ratio = isIncremental ? oversamplingRatio : kDefaultOversamplingRatio;
    if (!stream.ReadInt32(kQualityEntry, quality))
        quality = isIncremental ? oversamplingQuality : kDefaultOversamplingQuality;
    // A ratio from a project or a preset sizes the oversampled streams: only what the menu
    // offers is taken.
    if (const double held = HoldOversamplingRatio(ratio); held != ratio)
    {
        std::fprintf(stderr,
                     "Plug-in slot: the stored oversampling ratio %g is not one offered; %g is "
                     "used\n",
                     ratio, held);
        ratio = held;
    }
    if (ratio != oversamplingRatio || quality != oversamplingQuality)
    {
        oversamplingRatio = ratio;
        oversamplingQuality = quality;
        isChanged = true;
    }
    // Read into a local, so a failed read of an incremental stream leaves the current setting
    // alone.
    bool readTail = false;
    if (stream.ReadBool(kInfiniteTailEntry, readTail))
        isInfiniteTail = readTail;
    else if (!isIncremental)
        isInfiniteTail = false;
    int32_t readLatency = -1;
    if (stream.ReadInt32(kLatencyEntry, readLatency))
        SetLatency(readLatency);
    else if (!isIncremental)
        latency = -1;
    return isChanged;
}

// The caller owns the returned factory. Null means that nothing was offered, nothing was chosen or
// nobody could be asked.
std::unique_ptr<IAudioPluginPropertyValueFactory> CAudioPluginPropertyValue::ChoosePluginFromShell(
    GUI::IWindow* owner, IPluginValueFactoryIterator& iterator, const char* formatName)
{
    std::vector<std::unique_ptr<IAudioPluginPropertyValueFactory>> candidates;
    for (iterator.First(); !iterator.IsDone(); iterator.Next())
    {
        const IAudioPluginPropertyValueFactory* current = iterator.GetCurrent();
        // Clones are kept because they do not depend on the iterator's position, and the chosen
        // one can be given away.
        if (current != nullptr)
            candidates.emplace_back(current->Clone());
    }
    if (candidates.empty())
        return nullptr;
    // A single candidate is returned without asking, so it needs no dialogs.
    if (candidates.size() == 1)
        return std::move(candidates.front());
    IPluginSlotDialogs* dialogs = GetPluginSlotDialogs();
    if (dialogs == nullptr)
    {
        std::fprintf(stderr,
                     "%s plug-in shell: %zu plug-ins offered, none loaded: no plug-in editor is "
                     "open to ask which one\n",
                     formatName == nullptr ? "" : formatName, candidates.size());
        return nullptr;
    }
    std::vector<Core::CCharString> names;
    names.reserve(candidates.size());
    // The names are in the same order as the candidates, so the index chosen from one list is
    // valid in the other.
    for (const auto& candidate : candidates)
        names.emplace_back(candidate->GetName());
    Core::CCharString title(formatName == nullptr ? "" : formatName);
    title.Append(kShellTitleSuffix);
    const int chosen = dialogs->ChooseItem(owner, title.c_str(), kShellPrompt, names, 0);
    // A negative or too large index counts as no choice. The negative test comes before the cast,
    // which would turn -1 into a huge unsigned number.
    if (chosen < 0 || static_cast<size_t>(chosen) >= candidates.size())
        return nullptr;
    return std::move(candidates[static_cast<size_t>(chosen)]);
}

// Null names become empty text, and the last paragraph is added only for a reason that is neither
// null nor empty.
Core::CCharString CAudioPluginPropertyValue::FormatLoadFailure(const char* fileName,
                                                               const char* formatName,
                                                               const char* reason)
{
    Core::CCharString text("Could not load \"");
    text.Append(fileName == nullptr ? "" : fileName);
    text.Append("\"\n\nPlease check that this is a compatible 64-bit Intel ");
    text.Append(formatName == nullptr ? "" : formatName);
    text.Append(" plug-in.");
    if (reason != nullptr && reason[0] != '\0')
    {
        text.Append("\n\n");
        text.Append(reason);
    }
    return text;
}

// The text is built before the dialogs are looked up because both the error box and the stderr
// line need it. Without dialogs the owner is not used.
void CAudioPluginPropertyValue::ShowLoadFailure(GUI::IWindow* owner, const char* fileName,
                                                const char* formatName, const char* reason)
{
    const Core::CCharString text = FormatLoadFailure(fileName, formatName, reason);
    IPluginSlotDialogs* dialogs = GetPluginSlotDialogs();
    if (dialogs == nullptr)
    {
        std::fprintf(stderr, "%s (no plug-in editor is open to show it): %s\n", kLoadFailureTitle,
                     text.c_str());
        return;
    }
    dialogs->ShowError(owner, kLoadFailureTitle, text.c_str());
}

} // namespace Mirren::Audio::PluginHost
