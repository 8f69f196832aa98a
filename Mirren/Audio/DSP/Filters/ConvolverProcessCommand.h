// One channel's convolution as a unit of work that a worker of the audio pool, or the audio
// thread itself, runs during a block.
#pragma once

#include "Mirren/Core/Command.h"

#include <cstdint>

namespace fftconvolver
{
class TwoStageFFTConvolver;
}

namespace Mirren::Audio::DSP
{
class IAudioStream;
}

namespace Mirren::Audio::DSP::Filters
{

// Filled by the audio thread before every block; the streams and the engine are borrowed for
// that block. Without an engine the channel passes through unchanged.
class CConvolverProcessCommand : public virtual Core::ICommand
{
public:
    // RT: on whichever thread claims the command.
    void Execute() override;

    const IAudioStream* input = nullptr;
    IAudioStream* output = nullptr;
    fftconvolver::TwoStageFFTConvolver* convolver = nullptr;
    int32_t samplesCount = 0;
};

} // namespace Mirren::Audio::DSP::Filters
