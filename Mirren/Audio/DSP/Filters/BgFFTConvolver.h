// The convolver's engine for long impulse responses: the two-stage convolver whose far tail
// runs as a task of the audio worker pool.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/WorkerTailFFTConvolver.h"

namespace Mirren::Audio::DSP::Filters
{

// One per channel whose response reaches well beyond two tail blocks. A started tail stage is
// taken back or waited for before the engine is cleared or destroyed, so the preparation job may
// delete it on its own thread once the audio thread has let go of it.
class CBgFFTConvolver : public Algorithm::CWorkerTailFFTConvolver
{
public:
    // Not RT: the pool must outlive the engine.
    explicit CBgFFTConvolver(System::CWorkerThreadsPool& pool) : CWorkerTailFFTConvolver(pool) {}
    ~CBgFFTConvolver() override = default;
};

} // namespace Mirren::Audio::DSP::Filters
