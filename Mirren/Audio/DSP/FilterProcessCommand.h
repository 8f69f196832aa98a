// One branch of a parallel group for one block: its input changes, its processing into its own
// output streams and the delay that aligns it with the slowest branch. It runs on whichever thread
// executes it, the group's or a worker's, and then touches only its own branch.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/MultiChannelLatencyDelay.h"
#include "Mirren/Audio/DSP/AudioStreamsView.h"
#include "Mirren/Audio/DSP/EmptyStream.h"
#include "Mirren/Audio/DSP/FilterParallelizer.h"
#include "Mirren/Audio/DSP/KeptLatency.h"
#include "Mirren/Core/Command.h"

#include <cstdint>

namespace Mirren::Audio::DSP
{

// Owned by its group. The item, the input scratch and the output streams are borrowed from the
// group (or its branch data) and outlive the command. Between two executions the group sets the
// block (SetBlock) from its own thread; Execute reads the block's context and input streams, which
// nothing writes while branches run. Aligned to a cache line, so that what a block reads lies in
// the object's first three.
class alignas(64) CFilterParallelizer::CFilterProcessCommand final : public virtual Core::ICommand
{
public:
    // ownsOutputStreams: no other command and nothing but the group's Initialize resizes the
    // output streams, so that they keep the samples count this command last gave them.
    CFilterProcessCommand(CFilterItem* item, CFilterPropertiesVariations* inputScratch,
                          CDynamicAudioStreams* outputStreams, bool ownsOutputStreams);
    CFilterProcessCommand(const CFilterProcessCommand&) = delete;
    CFilterProcessCommand& operator=(const CFilterProcessCommand&) = delete;
    ~CFilterProcessCommand() override = default;

    // Not RT: room for channels entries in both views and one aligned channel per output the
    // branch writes within the group's outputs, with cleared rings long enough for the longest
    // alignment at sampleRate; itemRun is what a block reads of the item, as the group's last
    // Initialize left it, and block the group's record of each block (borrowed; it outlives
    // the command). The output streams are read again at the next block.
    void Prepare(int32_t channels, int32_t groupOutputs, double sampleRate,
                 const CItemRun& itemRun, const CBranchBlock& block);
    // RT: the next Execute processes the block the group's record holds now, the branch
    // processed or only taking its changes. Inline: the group sets every branch at every
    // block. The record's context and input streams stay the group's to keep until then; a
    // branch whose record has no input streams asks the block's inputs itself.
    void SetBlock(bool isActive) noexcept
    {
        hasBlock = true;
        active = isActive;
    }
    // RT: after the block: Execute does nothing until the next SetBlock.
    void ForgetBlock() noexcept { hasBlock = false; }

    // RT: processes the branch for the block set; see the class comment for the threads.
    void Execute() noexcept override;

    [[nodiscard]] bool IsActive() const noexcept { return active; }
    [[nodiscard]] bool OwnsOutputStreams() const noexcept { return ownsOutputStreams; }
    [[nodiscard]] bool HasProduced() const noexcept { return produced; }
    void SetProduced(bool hasProduced) noexcept { produced = hasProduced; }
    // The aligned outputs of the last execution (as many as the branch filter has outputs).
    [[nodiscard]] const IConstAudioStreams& GetBranchOutputs() const noexcept
    {
        return branchOutputs;
    }
    [[nodiscard]] CFilterItem& GetItem() const noexcept { return *item; }

private:
    // Mapped changes in the scratch, or null when the block carries none for this branch.
    [[nodiscard]] const IConstFilterPropertiesVariations* MapChanges() noexcept;
    void PassChangesOnly(const IConstFilterPropertiesVariations* changes) noexcept;
    void ProcessActive(const IConstFilterPropertiesVariations* changes) noexcept;
    // RT: the input view over the block's inputs, silent beyond them.
    void PointInputs() noexcept;
    // RT: the output view over streams of the block's samples count.
    void PointOutputs(int32_t samplesCount) noexcept;
    void Align() noexcept;

    // What a block reads and writes comes first: with the virtual table pointer, the group's
    // record, the item's run and the kept latency fill the first cache line; the rest, and the
    // two views (whose revisions the branch's own chain reads at every block), the next two.
    const CBranchBlock* block = nullptr;
    // The item's sub-filter, bypass manager and layout, copied at Prepare: a block then reads
    // them here instead of in the item's own record, which the block would fetch from memory.
    CItemRun run;
    // The sub-filter's latency, not asked again while it is steady and the latency revision
    // stands.
    CKeptFilterLatency filterLatency;
    // The revision of the group's inputs the input view points at; 0 when it points elsewhere.
    uint64_t pointedInputsRevision = 0;
    // The samples count the output view's streams were last given; -1 after Prepare. Only kept
    // for streams this command owns.
    int32_t outputSamples = -1;
    // The delay the rings were last sized for; -1 forces SetDelay after Prepare.
    int32_t appliedDelay = -1;
    // The samples count silentInputs holds.
    int32_t silentSamples = 0;
    bool hasBlock = false;
    bool produced = false;
    bool active = true;
    // The alignment settled without delay and nothing has reached it since: settling it again
    // would leave it as it is.
    bool isAlignmentSettled = false;
    const bool ownsOutputStreams;
    CConstAudioStreamsView branchInputs;
    CAudioStreamsView branchOutputs;
    // What the input view holds beyond the group's inputs: one silent stream, kept here so that
    // the view stays pointed at it from block to block.
    CEmptyStreams silentInputs{0, 0};
    CFilterItem* const item;
    CFilterPropertiesVariations* const inputScratch;
    CDynamicAudioStreams* const outputStreams;
    Algorithm::CMultiChannelLatencyDelay alignmentDelay{1};
};

} // namespace Mirren::Audio::DSP
