// The block of a gain stage at exactly unity gain: a stream copy instead of a multiplication
// per sample, which also keeps the silent flags of the inputs.
#pragma once

#include <cstdint>

namespace Mirren::Audio::DSP
{
class CFilterChannelWorkArea;
struct CProcessContext;
} // namespace Mirren::Audio::DSP

namespace Mirren::Audio::DSP::Filters
{

// RT: what the frame loop computes over the area at a gain of 1, without its arithmetic:
// output j is a copy of input j below the area's input count (a silent input gives a silent
// output) and cleared from there up to its output count. Like the frame loop, nothing at all
// when the context has fewer streams than the area's counts; streams beyond them are left
// alone.
void CopyAtUnityGain(const CFilterChannelWorkArea& area, const CProcessContext& context) noexcept;

} // namespace Mirren::Audio::DSP::Filters
