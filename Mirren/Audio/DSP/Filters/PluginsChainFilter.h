// A fixed number of hosted plug-in slots run one after the other on one audio path: the plug-in
// chain of each mixer strip.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/MultiChannelLatencyDelay.h"
#include "Mirren/Audio/DSP/AudioStreamsView.h"
#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/PassThroughStage.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Runtime
{
class IClonableNamedObjectsFactory;
}

namespace Mirren::DataModel::Objects
{
class IDynamicPropertyValue;
}

namespace Mirren::Audio::MIDI
{
class CMIDIRouter;
class CMIDIRouterPort;
} // namespace Mirren::Audio::MIDI

namespace Mirren::Audio::DSP
{
class CDynamicAudioStream;
class CHostedPluginSlot;
} // namespace Mirren::Audio::DSP

namespace Mirren::Audio::DSP::Filters
{

// Slot i is input custom property i, whose value brings the hosted plug-in; with bypass
// parameters, parameter i ("Bypass" for one slot, else "Bypass 1", "Bypass 2", ...;
// "Active;Bypassed") switches the bypass of the plug-in in slot i. Empty slots pass their audio
// on; a chain without a plug-in copies its inputs to its outputs and clears the outputs beyond
// them. Each plug-in processes the previous one's output in place; the channels beyond the
// outputs live in streams of the chain's own, so later plug-ins still see them. Every output
// leaves with the chain's whole latency: a channel a plug-in did not process is delayed by that
// plug-in's latency. The slots offer the module loaders "so_file_loader" and
// "vst3_file_loader", made through the registered classes of the hosting library when it is
// linked. Input changes before the first Initialize are ignored. Calls follow IFilter; one
// thread at a time, slot values replaced on the thread that applies the inputs. Once a block has
// found every slot empty, the chain passes its audio through untouched (IPassThroughStage) until
// a slot value or bypass arrives.
class CPluginsChainFilter : public CBaseCoreDSPFilter, public IPassThroughStage
{
public:
    struct Settings
    {
        int32_t slotsCount = 1;
        // The slots' metadata gets a writable "locked" entry, off; so do the bypass parameters.
        bool lockedEntry = false;
        // The slots' metadata gets "read_only".
        bool readOnlyEntry = false;
        // The slots' metadata gets "is_reference".
        bool referenceEntry = false;
        bool bypassParams = false;
        // Borrowed while constructing: each slot description takes a clone as its default.
        const DataModel::Objects::IDynamicPropertyValue* defaultValue = nullptr;
        // Borrowed while constructing: its settings are copied, and the slots' metadata offers
        // mappers made from it.
        const CAutoAudioIOMapper* ioMapper = nullptr;
        // Borrowed while constructing: added to the slots' metadata (file loaders, say).
        const Runtime::IClonableNamedObjectsFactory* extraFactory = nullptr;
    };

    // Not RT: the channel layouts are a copy of processInfo; a negative slot count reads as 0.
    CPluginsChainFilter(const IProcessInfo& processInfo, const Settings& settings);
    // For Clone: the descriptions, layout, router and first plug-in index; every slot empty.
    CPluginsChainFilter(const CPluginsChainFilter& other);
    CPluginsChainFilter& operator=(const CPluginsChainFilter&) = delete;
    // Each slot releases its value (and, with the last reference, the hosted plug-in).
    ~CPluginsChainFilter() override;

    // Registered class ids of the module loaders the slots offer under these names.
    static constexpr const char* kSOLoaderName = "so_file_loader";
    static constexpr const char* kSOLoaderClassId = "{E7787AC0-ACF0-4D05-835B-2B2873E09513}";
    static constexpr const char* kVST3LoaderName = "vst3_file_loader";
    static constexpr const char* kVST3LoaderClassId = "{5B0B1FE2-600B-465C-8475-406D0F298701}";

    [[nodiscard]] IFilter* Clone() const override { return new CPluginsChainFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // Not while a block runs: the router (borrowed, may be null) through which the slots get
    // their MIDI, and the number of slots before this chain's first in the router's numbering.
    // Without a router every plug-in receives the chain's MIDI input and its MIDI output is
    // dropped.
    void SetMIDIRouter(MIDI::CMIDIRouter* router, int32_t firstPluginIndex);
    [[nodiscard]] MIDI::CMIDIRouter* GetMIDIRouter() const noexcept { return midiRouter; }
    [[nodiscard]] int32_t GetFirstPluginIndex() const noexcept { return firstPluginIndex; }

    [[nodiscard]] int32_t GetSlotsCount() const noexcept { return slotsCount; }
    // index 0 to GetSlotsCount() - 1.
    [[nodiscard]] CHostedPluginSlot& GetSlot(int32_t index) noexcept;
    // The settings of the mapper that decides the hosted plug-ins' channel counts.
    [[nodiscard]] const CAutoAudioIOMapper& GetIOMapper() const noexcept { return ioMapper; }

    // Not while a block runs: stops the hosted processors and frees the chain's streams; the
    // next Initialize starts the processors again.
    void Uninitialize() override;

    // RT, apart from the release of a replaced slot value that loses its last reference:
    // changed slot values go to their slots, with the channel counts the mapper chooses for
    // the plug-in (a new plug-in takes its slot's bypass state at once), changed bypass
    // parameters to the hosted processors' bypass. Nothing before the first Initialize.
    void UpdateInputs(const IConstFilterProperties& inputs) noexcept override;
    // Live while a slot holds a plug-in (it may report a new latency at any time); an empty
    // slot adds no latency, so a chain without plug-ins stays at 0 until a slot value arrives.
    // Refreshes every slot's latency; the sum of those of the slots holding a plug-in.
    [[nodiscard]] int32_t GetLiveLatency() const noexcept override;
    // -1 as soon as one slot has an endless tail; else the sum of the slots' tails.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;
    // RT: the last block, without input changes, found no plug-in in any slot and no latency
    // (so the delay lines hold nothing), and had at least as many inputs as outputs.
    [[nodiscard]] bool IsPassingThrough() const noexcept override
    {
        return passingThrough && IsSilenceStateSettled();
    }

protected:
    // Starts the hosted processors, sizes the streams and the latency delays.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ProcessBlock(const CProcessContext& context) noexcept override;
    // An instrument or a generator must run without input.
    [[nodiscard]] bool IsProcessingAlwaysRequired() const noexcept override;
    // Any hosted plug-in may want the MIDI that arrives.
    [[nodiscard]] bool IsMIDIProcessingRequired() const noexcept override;

private:
    void BuildSlotDescriptions(const Settings& settings);
    void BuildBypassParams(bool lockedEntry);
    void ApplySlotValue(int32_t index, const IConstFilterProperties& inputs) noexcept;
    void SetSlotBypass(int32_t index, double value) noexcept;
    void AlignLatencies(const CProcessContext& context, int32_t total) noexcept;
    [[nodiscard]] bool HoldsAnyPlugin() const noexcept;

    int32_t slotsCount;
    std::unique_ptr<CHostedPluginSlot[]> slots;
    CProcessInfo processInfo;
    // Stand for the channels beyond the outputs while the plug-ins pass them on.
    std::vector<std::unique_ptr<CDynamicAudioStream>> extraStreams;
    // The block's outputs, then the extra streams: what the plug-ins write.
    CAudioStreamsView outputView;
    // One line per output channel.
    Algorithm::CMultiChannelLatencyDelay latencyDelay;
    CAutoAudioIOMapper ioMapper;
    MIDI::CMIDIRouter* midiRouter = nullptr;
    std::unique_ptr<MIDI::CMIDIRouterPort> routerPort;
    int32_t firstPluginIndex = 0;
    // Worked out by every block and dropped by every slot value or bypass applied.
    bool passingThrough = false;
};

} // namespace Mirren::Audio::DSP::Filters
