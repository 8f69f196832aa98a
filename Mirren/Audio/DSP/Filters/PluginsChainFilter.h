// A fixed number of hosted plug-in slots run one after the other on one audio path: the plug-in
// chain of each mixer strip.
#pragma once

#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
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
class CHostedPluginSlot;
}

namespace Mirren::Audio::DSP::Filters
{

// Slot i is input custom property i, whose value brings the hosted plug-in; with bypass
// parameters, parameter i ("Bypass" for one slot, else "Bypass 1", "Bypass 2", ...;
// "Active;Bypassed") bypasses slot i. Empty and bypassed slots pass their audio on; a chain
// without a running slot copies its inputs to its outputs and clears the outputs beyond them.
// Each plug-in processes the previous one's output in place. Input changes before the first
// Initialize are ignored. Calls follow IFilter; one thread at a time, slot values replaced on
// the thread that applies the inputs.
class CPluginsChainFilter : public CBaseCoreDSPFilter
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

    // RT, apart from the release of a replaced slot value that loses its last reference:
    // changed slot values go to their slots (a new plug-in takes its slot's bypass state at
    // once), changed bypass parameters to the bypass flags. Nothing before the first
    // Initialize.
    void UpdateInputs(const IConstFilterProperties& inputs) noexcept override;
    // The sum of the latencies of the slots holding a plug-in, as last refreshed (each block
    // and each change of a slot refreshes them).
    [[nodiscard]] int32_t GetLatency() const noexcept override;
    // -1 as soon as one slot has an endless tail; else the sum of the slots' tails.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;

protected:
    void ProcessBlock(const CProcessContext& context) noexcept override;
    // An instrument or a generator must run without input.
    [[nodiscard]] bool IsProcessingAlwaysRequired() const noexcept override;
    // Any hosted plug-in may want the MIDI that arrives.
    [[nodiscard]] bool IsMIDIProcessingRequired() const noexcept override;

private:
    void BuildSlotDescriptions(const Settings& settings);
    void BuildBypassParams(bool lockedEntry);
    void ApplySlotValue(int32_t index, const IConstFilterProperties& inputs) noexcept;
    void RefreshLatencies() noexcept;
    [[nodiscard]] bool IsSlotRunning(int32_t index) const noexcept;

    int32_t slotsCount;
    std::unique_ptr<CHostedPluginSlot[]> slots;
    // One flag per slot: 1 while its bypass parameter is above 0.5.
    std::vector<uint8_t> bypassed;
    CProcessInfo processInfo;
    CAutoAudioIOMapper ioMapper;
    MIDI::CMIDIRouter* midiRouter = nullptr;
    std::unique_ptr<MIDI::CMIDIRouterPort> routerPort;
    int32_t firstPluginIndex = 0;
};

} // namespace Mirren::Audio::DSP::Filters
