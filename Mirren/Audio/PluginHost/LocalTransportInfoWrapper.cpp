/*
 * Answers transport queries from the host's transport, correcting the three project positions for
 * the input resampler's delay. Only the sample position is also scaled by the ratio, since seconds
 * and musical time do not depend on the sample rate. Tempo, time signature, states, bar and cycle
 * positions, frame rate and SMPTE offset pass through unchanged.
 */
#include "Mirren/Audio/PluginHost/LocalTransportInfoWrapper.h"

namespace Mirren::Audio::PluginHost
{

double CLocalTransportInfoWrapper::GetTempo() const
{
    return host != nullptr ? host->GetTempo() : 0.0;
}

int32_t CLocalTransportInfoWrapper::GetTimeSigNumerator() const
{
    return host != nullptr ? host->GetTimeSigNumerator() : 0;
}

int32_t CLocalTransportInfoWrapper::GetTimeSigDenominator() const
{
    return host != nullptr ? host->GetTimeSigDenominator() : 0;
}

bool CLocalTransportInfoWrapper::IsPlaying() const
{
    return host != nullptr && host->IsPlaying();
}

bool CLocalTransportInfoWrapper::IsCycleActive() const
{
    return host != nullptr && host->IsCycleActive();
}

bool CLocalTransportInfoWrapper::IsRecording() const
{
    return host != nullptr && host->IsRecording();
}

int64_t CLocalTransportInfoWrapper::GetProjectTimeSamples() const
{
    const double hostPosition =
        host != nullptr ? static_cast<double>(host->GetProjectTimeSamples()) : 0.0;
    // The delay is in host samples, so it is subtracted before scaling. Host position 1000, delay
    // 10 and ratio 2 give 1980.
    const double scaled = (hostPosition - inputDelay) * ratio;
    // The cast cuts towards zero, so half is added away from zero first to round to the nearest
    // sample: -3.6 becomes -4.1 and then -4.
    return static_cast<int64_t>(scaled >= 0.0 ? scaled + 0.5 : scaled - 0.5);
}

double CLocalTransportInfoWrapper::GetProjectTimeSeconds() const
{
    const double hostSeconds = host != nullptr ? host->GetProjectTimeSeconds() : 0.0;
    // Host samples divided by the host rate give seconds: a delay of 48 samples at 48000 is 0.001
    // s.
    return hostSeconds - inputDelay / sampleRate;
}

double CLocalTransportInfoWrapper::GetProjectTimeMusic() const
{
    if (host == nullptr)
        return 0.0;
    // Quarter notes per second, counted in the time signature's note value when it has one.
    double notesPerSecond = host->GetTempo() / 60.0;
    const int32_t denominator = host->GetTimeSigDenominator();
    // At tempo 120 and denominator 8 this gives 2 * 4 / 8 = 1 quarter note per second. A
    // denominator of 0 leaves the tempo counted in quarter notes.
    if (denominator > 0)
        notesPerSecond *= 4.0 / static_cast<double>(denominator);
    const double offset = notesPerSecond == 0.0 ? 0.0 : inputDelay / sampleRate * notesPerSecond;
    return host->GetProjectTimeMusic() - offset;
}

double CLocalTransportInfoWrapper::GetBarPositionMusic() const
{
    return host != nullptr ? host->GetBarPositionMusic() : 0.0;
}

double CLocalTransportInfoWrapper::GetCycleStartMusic() const
{
    return host != nullptr ? host->GetCycleStartMusic() : 0.0;
}

double CLocalTransportInfoWrapper::GetCycleEndMusic() const
{
    return host != nullptr ? host->GetCycleEndMusic() : 0.0;
}

int32_t CLocalTransportInfoWrapper::GetFrameRate() const
{
    return host != nullptr ? host->GetFrameRate() : 0;
}

double CLocalTransportInfoWrapper::GetSMPTEOffset() const
{
    return host != nullptr ? host->GetSMPTEOffset() : 0.0;
}

} // namespace Mirren::Audio::PluginHost
