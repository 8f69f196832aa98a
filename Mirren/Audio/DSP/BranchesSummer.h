// What a parallel group's summing sub-filter offers when it can add every branch of a block in
// one call, instead of one call per branch.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"

#include <cstdint>

namespace Mirren::Audio::DSP
{

// Implemented by a summing sub-filter (CFilterParallelizer::AddSummingFilter) besides IFilter.
// The group uses it for a block that brings the summing sub-filter no input changes, through
// Process (not the silence variant), when the sub-filter has no bypass switch and the branches'
// outputs all stay readable until the sum; any other block goes through the block-start marker
// and one call per branch.
class IBranchesSummer
{
public:
    // RT: the same outputs, to the bit, and the same state afterwards as the block-start marker
    // followed by one Process call per branch in branch order, each call handed branchWidth
    // input channels (silent beyond the branch's own outputs). branches[i] is branch call i's
    // outputs, or null for a branch that counts as a call but adds nothing (fully bypassed);
    // outputs were cleared by the group for the block. False, having changed nothing, when the
    // streams do not fit what the per-branch calls would accept: the group then makes them.
    [[nodiscard]] virtual bool SumBranches(const IConstAudioStreams* const* branches,
                                           int32_t branchCount, int32_t branchWidth,
                                           IAudioStreams& outputs,
                                           int32_t samplesCount) noexcept = 0;
    virtual ~IBranchesSummer() {}
};

} // namespace Mirren::Audio::DSP
