// The first stage of every mixer input strip: for each output channel, which input channel
// feeds it (or none), and optionally a fold of the strip to mono.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Core/DynamicVector.h"

#include <array>

namespace Mirren::Audio::DSP::Filters
{

// N inputs, M outputs. Parameters: "Channels" (1 = mono ... M, only when the record asks for
// it), then "Input 0" ... "Input M-1", each the source of that output: -1 for none, else an
// input index (default: output j from input j). With an active count c below M, output i takes
// the source of output i modulo c. Outputs are written straight from the inputs when no output
// lies on an input still to be read; otherwise from work streams, after every input of the
// block was read, so inputs and outputs may be the same streams. Ignores bypass. Calls follow
// IFilter; one thread at a time.
class CChannelsSelector : public CBaseCoreDSPFilter
{
public:
    // The most outputs a block routes straight from the inputs; wider selectors take the work
    // streams.
    static constexpr int32_t kMostDirectOutputs = 8;

    struct Create
    {
        // N: channels offered as sources.
        int32_t inputsCount = 1;
        // M: channels produced.
        int32_t outputsCount = 1;
        // Whether the "Channels" parameter comes first.
        bool hasChannelsParam = false;
    };

    explicit CChannelsSelector(const Create& create);
    // For Clone: routing, active count, process info, and work streams of the same sizes.
    CChannelsSelector(const CChannelsSelector& other);
    CChannelsSelector& operator=(const CChannelsSelector&) = delete;
    ~CChannelsSelector() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CChannelsSelector(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    [[nodiscard]] bool IgnoresBypass(const CProcessContext&) noexcept override { return true; }

protected:
    // RT: the sources from the values present, each limited to -1 .. N-1 and kept only when
    // below the input channel count of the last Initialize (else none); the active count
    // limited to 1 .. M.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    // Not RT: one work stream per output channel, of the max block size (128 when not given).
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT, except that a block longer than the max block size grows the work streams.
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    // How a block on work streams alone went (RouteWorkStreams).
    enum class EWorkRoutes
    {
        kRouted,
        // A route would spoil another's read, or an output is silent: nothing written.
        kRefused,
        // A stream is of another kind: the general routes decide.
        kOtherKinds,
    };

    void BuildParams(int32_t inputsCount);
    // RT: the work streams hold the block's routed inputs; false when they cannot take it.
    [[nodiscard]] bool RouteIntoWorkStreams(const IConstAudioStreams& inputs,
                                            int32_t samplesCount) noexcept;
    // RT: writes the outputs one after the other straight from the inputs, one copy instead of
    // two, when that gives the bits and flags the work streams would: every output is routed
    // (no copies of the last beyond them), the block has samples, no output is silent, and no
    // output lies on an input that it or a later output reads, unless it is that very input
    // (same address and stride) and its own source. False, with nothing touched, otherwise.
    [[nodiscard]] bool RouteDirectly(const IConstAudioStreams& inputs, IAudioStreams& outputs,
                                     int32_t samplesCount) noexcept;
    // RT: RouteDirectly's routes for streams of any kind, after the work routes found one of
    // another kind: route records with the addresses each writes and reads.
    [[nodiscard]] bool RouteAnyStreams(const IConstAudioStreams& inputs, IAudioStreams& outputs,
                                       int32_t routed, int32_t sourcesCount,
                                       int32_t samplesCount) noexcept;
    // RT: RouteDirectly's routes when every output and source is a work stream, read through
    // their own type: the same streams' steps in the same order, the same refusals. kOtherKinds,
    // with nothing written, when a stream is of another kind. Inputs and Outputs are the stream
    // vector interfaces, or a chain's views read through their own type.
    template<class Inputs, class Outputs>
    [[nodiscard]] EWorkRoutes RouteWorkStreams(const Inputs& inputs, Outputs& outputs,
                                               int32_t routed, int32_t sourcesCount,
                                               int32_t samplesCount) noexcept;
    // RT: output's source among the first sourcesCount inputs; -1 for none.
    [[nodiscard]] int32_t GetSource(int32_t output, int32_t sourcesCount) const noexcept;
    // RT: the same for one of the first kMostDirectOutputs outputs, from the copy a block reads.
    [[nodiscard]] int32_t GetDirectSource(int32_t output, int32_t sourcesCount) const noexcept;
    // RT: sources from routing and the active count, after either changed.
    void ResolveSources() noexcept;

    // What every block reads, together just after the base filter's fields rather than in
    // storage of their own: the work streams' count as Setup left it, and the sources of the
    // first outputs (sources' entries), which the direct routes take.
    int32_t workStreamsCount = 0;
    std::array<int32_t, kMostDirectOutputs> directSources{};
    // Per output: the source input index, -1 for none.
    Core::TDynamicVector<int32_t> routing;
    // Per output: the source it takes with the active count, routing's entry for the output
    // modulo the count; what a block reads instead of working the modulo out again.
    Core::TDynamicVector<int32_t> sources;
    CDynamicAudioStreams workStreams;
    CProcessInfo processInfo;
    bool hasChannelsParam;
    int32_t activeCount;
};

} // namespace Mirren::Audio::DSP::Filters
