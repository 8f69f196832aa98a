// Filters that in some states hand their audio on untouched and keep nothing of a block: a chain
// that works in place may then leave them uncalled.
#pragma once

namespace Mirren::Audio::DSP
{

// Implemented, besides IFilter, by a filter whose state can make a block a pass-through. The
// filter works the answer out whenever that state changes (its inputs applied, a block of its
// own, an initialisation or reset), so that asking it costs no more than reading a flag.
class IPassThroughStage
{
public:
    // RT: true while a block that brings no input changes and no MIDI events, handed the same
    // streams as inputs and outputs, would leave every stream as it is (samples and silent
    // flag), write no MIDI and change nothing the filter keeps or reports, its silence
    // bookkeeping included: its owner may then leave Process uncalled. The latency the filter
    // reports is its own to answer, as ever.
    [[nodiscard]] virtual bool IsPassingThrough() const noexcept = 0;
    virtual ~IPassThroughStage() {}
};

} // namespace Mirren::Audio::DSP
