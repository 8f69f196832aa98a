// The MIDI controller of a plug-in: its settings are made once, at their final counts.
#include "Mirren/Audio/Plugin/MIDIController.h"

#include "Mirren/Audio/Plugin/RelaxedOrder.h"

#include <algorithm>

namespace Mirren::Audio::Plugin
{

// Each count goes through std::max before it sizes its vector, so a count of -1 gives an empty
// vector and 8 gives eight settings.
CMIDIController::CMIDIController(int inputParamCount, int outputParamCount)
    : inputSettings(std::max(inputParamCount, 0)), outputSettings(std::max(outputParamCount, 0))
{
}

bool CMIDIController::IsMIDIOutForInputParamsEnabled() const
{
    // The three switches are separate atomics read and written with the same relaxed order. Seeing
    // a new value here says nothing about whether other writes of the setting thread are visible
    // yet, so no other data may be published through a switch.
    return isMIDIOutForInputParamsEnabled.load(kRelaxed);
}

void CMIDIController::SetMIDIOutForInputParamsEnabled(bool isEnabled)
{
    isMIDIOutForInputParamsEnabled.store(isEnabled, kRelaxed);
}

bool CMIDIController::IsMIDIOutForProgramChangeEnabled() const
{
    return isMIDIOutForProgramChangeEnabled.load(kRelaxed);
}

void CMIDIController::SetMIDIOutForProgramChangeEnabled(bool isEnabled)
{
    isMIDIOutForProgramChangeEnabled.store(isEnabled, kRelaxed);
}

bool CMIDIController::IsMIDIOutForBankSelectEnabled() const
{
    return isMIDIOutForBankSelectEnabled.load(kRelaxed);
}

void CMIDIController::SetMIDIOutForBankSelectEnabled(bool isEnabled)
{
    isMIDIOutForBankSelectEnabled.store(isEnabled, kRelaxed);
}

} // namespace Mirren::Audio::Plugin
