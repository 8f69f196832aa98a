// A parallel group: every branch receives the same input block, branches of different latency are
// delayed into line with the slowest, and their outputs are added into the group output, either
// directly or by a summing sub-filter that the group calls once per branch.
#pragma once

#include "Mirren/Audio/DSP/AggregateFilter.h"
#include "Mirren/Audio/DSP/AudioStreamsView.h"
#include "Mirren/Audio/DSP/KeptLatency.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP
{

class IBranchesSummer;

// Built like any aggregate in the deriving class's constructor: AddFilter for each branch and at
// most one AddSummingFilter. Initialize creates one process command per branch and sizes every
// work buffer for the maximum block size; blocks up to that size then allocate nothing (unless a
// branch's latency changes so much that its alignment delay must change length). The branches run
// one after the other on the calling thread; CMultiCoreFilterParallelizer spreads them over a
// worker pool. Driven by one thread at a time; nothing is locked.
class CFilterParallelizer : public CAggregateFilter
{
public:
    // Processes one branch for one block; defined in FilterProcessCommand.h.
    class CFilterProcessCommand;

    // capacity: room for that many sub-filters (a hint).
    explicit CFilterParallelizer(int32_t capacity);
    // Not RT. Clones the sub-filters and copies the settings; the copy's commands are created by
    // its own Initialize.
    CFilterParallelizer(const CFilterParallelizer& other);
    CFilterParallelizer& operator=(const CFilterParallelizer&) = delete;
    ~CFilterParallelizer() override;

    // Not RT: appends filter (see AddFilter) as the sub-filter that sums the branches, never a
    // branch itself; its index, or -1 when filter is null. A later call replaces the designation.
    // Per block it receives the block-start marker, then one call per active branch (Process, or
    // ProcessSilence for a branch that produced nothing) whose outputs are the group's sum: both
    // must add into them and never clear them or mark them silent.
    int32_t AddSummingFilter(IFilter* filter, bool takeOwnership);
    [[nodiscard]] int32_t GetSummingFilterIndex() const noexcept { return summingFilterIndex; }
    // RT: only the branches below count are processed; the others still take their input
    // changes.
    // Branches that leave the active range are Reset; the count is held to the sub-filter count.
    // A negative count makes every branch active again (the initial state) and resets nothing.
    void SetActiveBranchCount(int32_t count) noexcept;
    // -1 while every branch is active.
    [[nodiscard]] int32_t GetActiveBranchCount() const noexcept { return activeBranchCount; }

    // RT: the context a summing sub-filter receives before the first branch of each block: sample
    // count -1 and no streams, changes, MIDI or transport.
    [[nodiscard]] static bool IsBlockStartMarker(const CProcessContext& context) noexcept;

    // IFilter.
    [[nodiscard]] IFilter* Clone() const override { return new CFilterParallelizer(*this); }
    void Initialize(double newSampleRate, const CFilterInitConfig& config) override;
    // RT: the longest tail of the active branches (-1 when one is endless), plus the summing
    // sub-filter's tail when some branch has a tail; 0 when no active branch has one.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;
    // RT: the largest branch latency (active or not) plus the summing sub-filter's. Once
    // initialised, the steady branches' part is kept until the latency revision moves; the
    // live ones are asked at every read.
    [[nodiscard]] int32_t GetLatency() const noexcept override;
    // RT: with a multi-core group, waits for the branch tasks (and takes part in them).
    void Process(const CProcessContext& context) noexcept override;
    // RT: processes the branches while some of them (or an alignment delay) still produces
    // output; true when one did.
    bool ProcessSilence(const CProcessContext& context) noexcept override;
    [[nodiscard]] bool HasBypassSpillover() const noexcept override;

protected:
    // Not RT: the command that processes branch index, with its input scratch and output streams.
    [[nodiscard]] virtual std::unique_ptr<CFilterProcessCommand>
    CreateProcessCommand(int32_t branch);
    // RT: runs every branch command of the block elsewhere and returns once all have finished;
    // false (running nothing) makes Process execute them one by one on the calling thread.
    [[nodiscard]] virtual bool RunBranchCommands() noexcept { return false; }
    // RT: false while the branch's switch has it fully bypassed: it then adds nothing.
    [[nodiscard]] virtual bool IsBranchAudible(int32_t branch) noexcept;

    // Null for the summing index and before the first Initialize.
    [[nodiscard]] CFilterProcessCommand* GetCommand(int32_t index) const noexcept;
    [[nodiscard]] int32_t GetCommandCount() const noexcept
    {
        return static_cast<int32_t>(commands.size());
    }
    [[nodiscard]] CDynamicAudioStreams& GetBranchStreams() noexcept { return branchStreams; }
    [[nodiscard]] bool IsSummingIndexValid() const noexcept;

private:
    // What every branch command reads of a block, set by the group before the branches run and
    // left alone until they have all finished: one record that all commands point at (Prepare),
    // instead of a copy written into each command at every block.
    struct CBranchBlock
    {
        const CProcessContext* context = nullptr;
        // The first resolvedCount of the block's inputCount input streams, as the group found
        // them; null when the block has no inputs. revision never repeats for other streams or
        // counts, so that a branch that pointed its view at the same revision leaves it as is.
        const IAudioStream* const* inputs = nullptr;
        int32_t resolvedCount = 0;
        int32_t inputCount = 0;
        uint64_t revision = 0;
        // The latency every branch is aligned to.
        int32_t targetLatency = 0;
    };

    // The active branches end below this index.
    [[nodiscard]] int32_t GetActiveEnd() const noexcept;
    // RT: the largest branch latency, active or not.
    [[nodiscard]] int32_t GetBranchesLatency() const noexcept;
    void CreateCommands();
    // Not RT: whether the summing sub-filter can take every branch of a block in one call.
    void FindBranchesSummer();
    void SizeWorkBuffers(int32_t blockLength);
    // Steps 2 to 11 of a block; silent selects the silence variant of each step.
    bool ProcessBranches(const CProcessContext& context, bool silent) noexcept;
    void SendBlockStartMarker(bool silent) noexcept;
    void PrepareCommands(const CProcessContext& context) noexcept;
    // Adds branch k's aligned output into the sum, directly or through the summing sub-filter.
    void SumBranch(int32_t branch, const CProcessContext& context, bool silent) noexcept;
    // The block's count branches collected in summedCommands, in one call of the summing
    // sub-filter, or through the marker and one call per branch when it refuses them.
    void SumCollectedBranches(const CProcessContext& context, int32_t count) noexcept;
    void SumThroughSummingFilter(CFilterProcessCommand& command, bool audible,
                                 const CProcessContext& context, bool silent) noexcept;

    int32_t summingFilterIndex = -1;
    // One per sub-filter index; null at the summing index.
    std::vector<std::unique_ptr<CFilterProcessCommand>> commands;
    CBranchBlock branchBlock;
    // The branches' outputs in sequential mode, shared by all branches one after another.
    CDynamicAudioStreams branchStreams;
    CDynamicAudioStreams sumStreams;
    // The samples count the sum streams were last given; -1 after they were sized at Initialize.
    int32_t sumSamples = -1;
    // What the summing sub-filter reads for each branch call.
    CConstAudioStreamsView summingInputs;
    // The block's input streams as PrepareCommands found them, for the branches' views. Sized
    // at Initialize. The revision moves whenever an entry or the inputs' count changes (never
    // 0 once sized), so that a branch leaves its view as it is while the revision stands.
    std::vector<const IAudioStream*> blockInputs;
    int32_t blockInputsCount = -1;
    uint64_t blockInputsRevision = 0;
    int32_t workChannelCount = 0;
    int32_t sumChannelCount = 0;
    int32_t activeBranchCount = -1;
    // The summing sub-filter when it takes every branch of a block in one call and every
    // branch keeps its outputs until the sum (each writes streams of its own); null otherwise.
    // Set at Initialize.
    IBranchesSummer* branchesSummer = nullptr;
    // One entry per branch call of a block summed at once: the command and its outputs (null
    // for a branch that adds nothing). Sized at Initialize.
    std::vector<CFilterProcessCommand*> summedCommands;
    std::vector<const IConstAudioStreams*> summedOutputs;
    // The branches' latency is read several times in every block and changes seldom.
    mutable CKeptLatency keptLatency{CKeptLatency::ECombination::kLargest};
};

} // namespace Mirren::Audio::DSP
