// The player's back door for its tests, which hold the lock through which paths reach the loading
// worker, as the worker does while it takes one, to show that the audio thread never waits for it.
#pragma once

#include "Mirren/Audio/IO/AudioPlayer.h"
#include "Mirren/System/CriticalSection.h"

namespace Mirren::Audio::DSP::Filters
{

class CAudioPlayerTestAccess
{
public:
    [[nodiscard]] static System::CCriticalSection& GetHandOverLock(CAudioPlayer& player)
    {
        return player.background.GetCallsLock();
    }
};

} // namespace Mirren::Audio::DSP::Filters
