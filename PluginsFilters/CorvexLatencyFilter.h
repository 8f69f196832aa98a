// Latency alignment of the mixer's Self strip and network busses: the synced pair, delayed to
// meet the slowest peer, is added onto the live pair.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Core/CircularBuffer.h"

#include <cstdint>
#include <vector>

namespace PluginsFilters
{

// Mixes M input busses of O channels down to one bus of O channels: input channel c is added
// onto output c modulo O, every channel from O on delayed by one common delay. One
// configuration, O × M in / O out; no parameters. Calls follow IFilter; one thread at a time.
class CCorvexLatencyFilter : public Mirren::Audio::DSP::CBaseCoreDSPFilter
{
public:
    // The longest delay the lines are sized for at set-up, in time: as far as the busses'
    // latency read-outs go. Longer delays (measured network latencies, partly reported by the
    // peer) are cut to it, so that the audio thread never has to grow a line.
    static constexpr double kMaxDelaySeconds = 1.0;
    // The same limit in samples never exceeds this, whatever the rate.
    static constexpr int32_t kMaxDelaySamples = (int32_t{1} << 22) - 1;
    // The shortest line: small delay changes then keep their lines.
    static constexpr int32_t kMinLineLength = 1024;
    // The most streams (inputs and outputs) a block binds as work streams, their addresses held
    // on the stack rather than in memory of the filter's own that every block would touch.
    static constexpr int32_t kMostWorkStreams = 32;

    CCorvexLatencyFilter(int32_t outputsCount, int32_t busesCount);
    // For Clone: the layout; delay 0 and no delay lines until the copy is initialised.
    CCorvexLatencyFilter(const CCorvexLatencyFilter& other);
    CCorvexLatencyFilter& operator=(const CCorvexLatencyFilter&) = delete;
    ~CCorvexLatencyFilter() override = default;

    [[nodiscard]] Mirren::Audio::DSP::IFilter* Clone() const override
    {
        return new CCorvexLatencyFilter(*this);
    }
    [[nodiscard]] const Mirren::Audio::DSP::IConstFilterProductInfo*
    GetProductInfo() const override;
    [[nodiscard]] const Mirren::Audio::DSP::IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // RT: a new delay (negative read as 0, beyond GetMaxDelay cut to it) whose line length
    // differs clears every line; a change within the same length keeps the lines' content. The
    // lines' storage was sized at set-up for the longest delay, so nothing is allocated.
    void SetDelay(int32_t delaySamples) noexcept;
    [[nodiscard]] int32_t GetDelay() const noexcept { return delay; }
    // The longest delay at the current rate (kMaxDelaySamples before the first set-up).
    [[nodiscard]] int32_t GetMaxDelay() const noexcept { return maxDelay; }
    // The length of every delay line as the delay asks for it; 0 without lines.
    [[nodiscard]] int32_t GetLineLength() const noexcept;
    [[nodiscard]] int32_t GetLinesCount() const noexcept
    {
        return static_cast<int32_t>(lines.size());
    }

    // RT: whether adding +0 changes any of count values: -0 becomes +0, and where the host
    // flushes denormal operands a denormal becomes +0. Reads only, so that the common case (no
    // such value) leaves the samples' cache lines clean. useAVX2 takes 8-float vectors, which
    // the processor must have, instead of 4-float ones: the same answer either way.
    [[nodiscard]] static bool ChangesWithZeroAdded(const float* values, int32_t count,
                                                   bool useAVX2) noexcept;

protected:
    void Setup(const Mirren::Audio::DSP::CFilterInitConfig& config, bool changed) override;
    // RT: empties the delay lines, so that a reset plays no stale synced audio.
    void ResetState() noexcept override;
    void ProcessBlock(const Mirren::Audio::DSP::CProcessContext& context) noexcept override;

private:
    friend class Mirren::Audio::DSP::TFrameLoop<float>;

    // The frame loop's side (see TFrameLoop); no parameter ramps.
    void LoadRamps(const Mirren::Audio::DSP::IConstVariations&) noexcept {}
    void ProcessFrame(float* channels) noexcept;
    void AdvanceRamps(int32_t) noexcept {}
    void UpdateCoefficients() noexcept {}

    [[nodiscard]] static int32_t LineLengthFor(int32_t delaySamples) noexcept;
    // RT: the frame loop's PrepareBlock for a block whose streams (as far as the area reaches)
    // are all work streams, as the mixer's chains hand them over, read through their own type:
    // the same input changes taken, the same slots and the same effects on the streams, in the
    // same order. The block carries the area's inputs, and firstInput is the first of them.
    // isPlain receives HasPlainStreams, and with it every line's synced silence
    // (ReadSyncedSilence). False, touching nothing, when the block does not carry the area's
    // outputs, a stream is of another kind or the area has more than kMostWorkStreams streams:
    // PrepareBlock is then the way.
    [[nodiscard]] bool PrepareWorkStreams(const Mirren::Audio::DSP::CProcessContext& context,
                                          const Mirren::Audio::DSP::CDynamicAudioStream& firstInput,
                                          int32_t& rampOrders, bool& isPlain) noexcept;
    // RT: the whole block (input changes included) when every line holds nothing but zeros and
    // stays so, the streams being work streams of the plain layout with the block's samples and
    // every synced stream silent: the lines' positions move, and the live pair plus +0 goes
    // out, the bits and flags PrepareWorkStreams and MoveSpans would give. False, touching
    // nothing, otherwise.
    [[nodiscard]] bool
    ProcessQuietWorkBlock(const Mirren::Audio::DSP::CProcessContext& context) noexcept;
    // RT: the same on the block's vectors: the stream vector interfaces, or a chain's views read
    // through their own type.
    template<class Inputs, class Outputs>
    [[nodiscard]] bool ProcessQuietWorkBlock(const Mirren::Audio::DSP::CProcessContext& context,
                                             const Inputs& inputStreams,
                                             Outputs& outputStreams) noexcept;
    // RT: every line holds nothing but zeros.
    [[nodiscard]] bool AreLinesZero() const noexcept;
    // After the area or the lines were made: whether they have the plain layout.
    void UpdateQuietLayout() noexcept;
    // RT: moves every line's write position as far as the quiet blocks since the last move
    // would have moved it, before anything reads or changes the positions.
    void MoveQuietPositions() noexcept;
    // RT: after the frame loop bound the block: every stream has samples one after the other,
    // and the block has the channel counts the lines were made for.
    [[nodiscard]] bool HasPlainStreams() noexcept;
    // RT: for each line, whether its synced input of this block is silent over the block (a
    // silent stream holds +0 up to its count; beyond it nothing is known).
    void ReadSyncedSilence(const Mirren::Audio::DSP::IConstAudioStreams& inputs,
                           int32_t samplesCount) noexcept;
    // RT: the block in whole spans: each synced span into its line, then the live pair plus
    // the delayed spans into the outputs; the frame loop's result to the bit. Quiet lines (see
    // MarkQuietLines) are neither written nor read.
    void MoveSpans(int32_t samplesCount) noexcept;
    // RT: marks the lines that hold nothing but zeros and whose synced input of this block is
    // silent: pushing that block would leave them as they are, bar the write position, which
    // moves here as the pushes would have moved it. Returns how many lines are quiet.
    size_t MarkQuietLines(int32_t samplesCount) noexcept;
    // RT: every line the output channel takes is quiet (and it takes at least one).
    [[nodiscard]] bool IsChannelQuiet(int32_t channel) const noexcept;
    // RT: after span values of count samples went into line: how many zeros it ends with.
    void FollowZeros(size_t line, const float* values, int32_t count) noexcept;
    // RT: every line holds nothing but zeros (after a clear).
    void MarkLinesCleared() noexcept;

    // What a block at rest reads and writes, together just after the base filter's fields
    // rather than spread over the area and the lines. The layout as the set-up left it:
    int32_t outputsCount;
    // the area's inputs,
    int32_t inputsCount = 0;
    // and whether it is the plain one (HasPlainStreams), with at most kMostWorkStreams
    // streams.
    bool isQuietLayout = false;
    // Every line holds nothing but zeros (AreLinesZero), as of the last change of their
    // content.
    bool areLinesZero = true;
    // The samples the quiet blocks took since the lines' write positions last moved: the
    // positions move by it, modulo each ring's length, only when read or changed.
    uint32_t quietSamples = 0;
    Mirren::Audio::DSP::CFilterChannelWorkArea area;
    int32_t delay = 0;
    int32_t maxDelay = kMaxDelaySamples;
    // The lines' ring length for the delay; their storage holds the ring of the longest delay,
    // unwritten beyond the ring in use.
    int32_t lineLength = LineLengthFor(0);
    std::vector<Mirren::Core::TCircularBuffer<float>> lines;
    // What is known of each line's content, in line order.
    struct CLineWatch
    {
        // How many +0 samples the line received last in a row, counted up to its length: at
        // the length it holds nothing else. -0 counts as audio, since adding it is not adding
        // +0 (-0 + +0 is +0).
        int32_t zerosPushed = 0;
        // The line's synced input of this block is silent (ReadSyncedSilence).
        bool isSyncedSilent = false;
        // The block leaves the line alone (MarkQuietLines).
        bool isQuiet = false;
    };
    std::vector<CLineWatch> lineWatches;
    Mirren::Audio::DSP::CProcessInfo processInfo;
};

} // namespace PluginsFilters
