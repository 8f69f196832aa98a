// The rule every direct owner of a filter follows after an initialisation: the filter receives
// a complete, flagged set of the input values in force and is then reset, before its next block.
#pragma once

namespace Mirren::Audio::DSP
{

class IFilter;
class IConstFilterProperties;
struct CFilterInitConfig;

// Not RT. Initializes filter, hands it every input of currentInputs flagged (the defaults of
// its descriptions when currentInputs is null) and calls Reset. The caller's set and its flags
// are left as they are.
void InitializeFilter(IFilter& filter, double sampleRate, const CFilterInitConfig& config,
                      const IConstFilterProperties* currentInputs);

// Not RT. Hands filter every input of currentInputs flagged, then calls Reset: for owners that
// initialise through another path (an aggregate, a bypass manager).
void PushInputsAndReset(IFilter& filter, const IConstFilterProperties& currentInputs);

} // namespace Mirren::Audio::DSP
