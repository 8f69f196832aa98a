// The summing filter of the mixer's parallel groups: each branch, handed over one after the
// other, is added into the output busses its routes select, optionally into one of several
// sub-busses per output bus.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/BranchesSummer.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PluginsFilters
{

// Input parameters: K × n routes "IN<i>->OUT<j>" (index i × n + j, "Off;On", default on; with
// allRoutesOn false only bus 0 is on by default), then, with groups, K group numbers "IN<i>
// Group" (0 to g). One configuration: d inputs (one branch at a time) and d × (g + 1) × n
// outputs; channel j of group k of output bus i is output ((g + 1) × i + k) × d + j. A block
// with length -1 and no streams marks the start of a pass; each later block is the next
// branch, and branches beyond K in one pass are ignored. A group may instead hand over every
// branch of a block at once (SumBranches), which writes each output channel in one pass. Calls
// follow IFilter; one thread at a time.
class CMultiBusSummer : public Mirren::Audio::DSP::CBaseCoreDSPFilter,
                        public Mirren::Audio::DSP::IBranchesSummer
{
public:
    struct CConfig
    {
        int32_t channelsPerBus = 2;
        uint32_t inputsCount = 0;
        int32_t outputBusesCount = 1;
        int32_t groupsCount = 0;
        bool allRoutesOn = true;
        // Whole-block sums may use the processor's widest registers (AVX2 where it has them;
        // the bits are the same). Tests turn it off to compare the paths.
        bool allowWideSums = true;
    };

    explicit CMultiBusSummer(const CConfig& config);
    // For Clone: the routes, groups and layout; the new copy starts a pass at branch 0.
    CMultiBusSummer(const CMultiBusSummer& other);
    CMultiBusSummer& operator=(const CMultiBusSummer&) = delete;
    ~CMultiBusSummer() override = default;

    [[nodiscard]] Mirren::Audio::DSP::IFilter* Clone() const override
    {
        return new CMultiBusSummer(*this);
    }
    [[nodiscard]] const Mirren::Audio::DSP::IConstFilterProductInfo*
    GetProductInfo() const override;
    [[nodiscard]] const Mirren::Audio::DSP::IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

protected:
    // RT: a set covering every route (and group) parameter replaces the routes and groups.
    void
    OnInputsChanged(const Mirren::Containers::IConstValueVector<double>& values) noexcept override;
    void ProcessBlock(const Mirren::Audio::DSP::CProcessContext& context) noexcept override;

public:
    // RT: as the marker and one Process call per branch; see IBranchesSummer.
    [[nodiscard]] bool SumBranches(const Mirren::Audio::DSP::IConstAudioStreams* const* branches,
                                   int32_t branchCount, int32_t branchWidth,
                                   Mirren::Audio::DSP::IAudioStreams& outputs,
                                   int32_t samplesCount) noexcept override;

    // RT: a silent branch still counts as a call, so the routes of the later branches stay in
    // step, and a silent first branch still clears the busses; nothing is added. The base
    // version would clear every bus (losing the branches already summed) and never see the
    // start-of-pass marker, which has no outputs. Returns false: nothing was computed.
    bool ProcessSilence(const Mirren::Audio::DSP::CProcessContext& context) noexcept override;

private:
    // RT: one branch of the pass (the marker restarts it): the block's current inputs, the
    // busses cleared by the first branch, this branch added when sum is set, the next inputs.
    void RunBranch(const Mirren::Audio::DSP::CProcessContext& context, bool sum) noexcept;

private:
    void BuildParams();
    [[nodiscard]] bool
    HasStreamsFor(const Mirren::Audio::DSP::CProcessContext& context) const noexcept;
    void AddBranch(const Mirren::Audio::DSP::CProcessContext& context, uint32_t input) noexcept;
    // RT: the routing lists each input reaches, after a change of the routes or the groups;
    // allocates nothing.
    void ListRoutedInputs() noexcept;
    // RT: the audible sources of every output channel in a pass over the first calls branches,
    // in branch order: each branch's first channels channels are read once (zeros for a missing
    // branch or channel and a silent stream add nothing) and listed for every routing list the
    // branch reaches.
    void CollectSources(const Mirren::Audio::DSP::IConstAudioStreams* const* branches,
                        uint32_t calls, int32_t channels) noexcept;

    // Read by every pass, together after the base's fields, ahead of what only a change of the
    // routes or the configuration reads.
    int32_t channelsPerBus;
    uint32_t inputsCount;
    int32_t outputBusesCount;
    int32_t groupsCount;
    bool allRoutesOn;
    bool allowWideSums;
    uint32_t currentInput = 0;
    // The contiguous sum chosen for this processor at construction (the SSE2 one without
    // allowWideSums): the blocks neither ask nor test a guard.
    void (*sumContiguous)(const float* const*, int, float*, int) noexcept;
    // The routing lists and the places a block reads, in one allocation (blockState) laid out
    // in the order a pass reads them (inputListCounts to sourceData below), so that a pass
    // touches few cache lines: with many instances, each block finds them out of the caches. A
    // routing list is group k of bus b, at b x (g + 1) + k; its channel c is slot list x
    // channelsPerBus + c, which is also the output it sums into.
    // Input i reaches inputListCounts[i] routing lists, whose first slots are listed in bus
    // order at inputLists[i x lists]; 0: routed nowhere, never read.
    uint32_t* inputListCounts = nullptr;
    uint32_t* inputLists = nullptr;
    // Where each slot's entries start in sourceIncrements and sourceData, set after a change of
    // the routes: each slot has room for the target and every input routed to its list.
    uint32_t* sourceStarts = nullptr;
    // Per slot, in the current block: how many audible sources it sums, and whether every one
    // is read with increment 1.
    int* sourceCounts = nullptr;
    uint8_t* sourcesContiguous = nullptr;
    // Where the sources of each slot are read, from its start + 1 in branch order; the entry at
    // its start is for the target itself when it already holds audio.
    int* sourceIncrements = nullptr;
    const float** sourceData = nullptr;

    // routes[i][j]: input i reaches output bus j.
    std::vector<std::vector<uint8_t>> routes;
    // Empty without groups.
    std::vector<int32_t> groups;
    Mirren::Audio::DSP::CProcessInfo processInfo;
    // Not RT: points the lists above into blockState, sized for the layout.
    void PointIntoBlockState() noexcept;
    std::vector<std::byte> blockState;
};

} // namespace PluginsFilters
