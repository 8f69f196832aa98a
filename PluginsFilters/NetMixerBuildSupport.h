// What the mixer's building steps share: the descriptions they make, the build-wide settings
// and the small operations every chain repeats.
#pragma once

#include "Mirren/Audio/DSP/AggregateFilter.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "PluginsFilters/NetMixer.h"

#include <memory>
#include <string>
#include <vector>

namespace PluginsFilters::NetMixerBuild
{

using IMetadata = Mirren::Audio::DSP::CAggregateFilter::IMetadata;
using Mirren::DataModel::Objects::CParamInfo;
using Mirren::DataModel::Objects::ParamType;

inline constexpr const char* kOffOn = "Off;On";
inline constexpr const char* kOffArmed = "Off;Armed";
inline constexpr const char* kDefaultNickname = "YOUR NAME";

// An enumeration whose first text stands at the minimum.
[[nodiscard]] CParamInfo MakeEnumParam(const std::string& name, ParamType type, double minimum,
                                       double maximum, double defaultValue, const char* texts,
                                       const IMetadata* metadata);
// "{value}" written with format.
[[nodiscard]] CParamInfo MakeFormattedParam(const std::string& name, ParamType type, double minimum,
                                            double maximum, double defaultValue, const char* format,
                                            const char* unit, const IMetadata* metadata);
// A whole count written with its word, singular for one: "1 strip", "3 strips". Typing reads the
// number at the text's start.
[[nodiscard]] CParamInfo MakeCountParam(const std::string& name, double minimum, double maximum,
                                        double defaultValue, const char* singular,
                                        const char* plural, const IMetadata* metadata);
[[nodiscard]] CParamInfo MakeBoolean(const std::string& name, double defaultValue,
                                     const IMetadata* metadata, const char* texts = kOffOn);
// A real 0 to 1 that nothing reads, kept so that stored indices stay in place; read-only, so that
// a host neither lists nor automates it.
[[nodiscard]] CParamInfo MakeReserved(const std::string& name);
// A copy of description under name, with metadata when given.
[[nodiscard]] CParamInfo Renamed(const Mirren::DataModel::Objects::IConstParamInfo& description,
                                 const std::string& name, const IMetadata* metadata);
// The default port of network bus (1 to 7): 8010 to 8070.
[[nodiscard]] CParamInfo MakePort(const std::string& name, int32_t bus, const IMetadata* metadata);

[[nodiscard]] std::string StripPrefix(int32_t strip);
[[nodiscard]] std::string BusPrefix(int32_t bus);

// The predicate of a branch that runs while its switch reads above threshold (0 to 7).
[[nodiscard]] Mirren::Audio::DSP::BypassPredicate AboveThreshold(int32_t threshold);

// A serial chain with room for reserved mappings and a fixed layout.
[[nodiscard]] std::unique_ptr<Mirren::Audio::DSP::CFilterChain>
MakeChain(int32_t reserved, int32_t inputs, int32_t outputs);
// Appends filter with the initialisation policy of a fixed channel layout.
void AddHardWired(Mirren::Audio::DSP::CAggregateFilter& chain, Mirren::Audio::DSP::IFilter* filter);
// The strip meter: each channel's peak and peak hold published, the rest kept inside.
void AddMeter(Mirren::Audio::DSP::CAggregateFilter& chain, int32_t channels);
// The fader and the pan under prefix (the order depends on the caller).
void AddPan(Mirren::Audio::DSP::CAggregateFilter& chain, const std::string& prefix,
            const IMetadata* metadata);
void AddFader(Mirren::Audio::DSP::CAggregateFilter& chain, int32_t channels,
              const std::string& prefix, const IMetadata* metadata);
// The mute after the fader, with its switch under name: bypassed while the switch is off, when
// it passes the block through without being called. Returns the switch's index.
int32_t AddMute(Mirren::Audio::DSP::CAggregateFilter& chain, int32_t channels,
                const std::string& name, const IMetadata* metadata);

// Building wrappers that take descriptions by reference.
inline int32_t AddOwnParam(Mirren::Audio::DSP::CAggregateFilter& aggregate,
                           const CParamInfo& description)
{
    return aggregate.AddParam(&description);
}
inline int32_t MapParamAs(Mirren::Audio::DSP::CAggregateFilter& aggregate, int32_t input,
                          const CParamInfo& description)
{
    return aggregate.AddLastFilterParamMapping(input, &description);
}

} // namespace PluginsFilters::NetMixerBuild

namespace PluginsFilters
{

struct CNetMixer::CBuildContext
{
    int32_t inputChannels = 0;
    int32_t channelsPerBus = 0;
    Mirren::DataModel::Objects::CMTSharedMetadata lockedOn;
    Mirren::DataModel::Objects::CMTSharedMetadata lockedOff;
    Mirren::Core::CCharString recordingsFolder;
    // The trim's description, taken from the first strip's gain and reused.
    std::unique_ptr<Mirren::DataModel::Objects::CParamInfo> trim;
    // Bus-group entries the bus chains and the mixer refer to.
    int32_t resamplingParam = -1;
    int32_t bussesParam = -1;
    int32_t nicknameString = -1;
    int32_t busLatencyCompParam = -1;
    // Bus-group parameters the mixer does not publish: the run-time control drives them.
    std::vector<int32_t> hiddenBusGroupParams;
    // The bus group's first-group outputs holding the receive filters' read-outs, bus by bus;
    // the mixer publishes them last in its second group.
    std::vector<int32_t> busReadouts;
    // The output group's parameter count before the aux chain's.
    int32_t outputGroupMasterParams = 0;
    int32_t outputGroupMasterProperties = 0;
};

} // namespace PluginsFilters
