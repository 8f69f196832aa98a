// Growable work streams.
#include "Mirren/Audio/DSP/DynamicAudioStream.h"

namespace Mirren::Audio::DSP
{

// The two flags describe the samples, so they are copied with them; a clear still pending in the
// source is pending in the copy too.
CDynamicAudioStream::CDynamicAudioStream(const CDynamicAudioStream& other)
    : samples(other.samples), silent(other.silent), clearPending(other.clearPending)
{
}

CDynamicAudioStream& CDynamicAudioStream::operator=(const CDynamicAudioStream& other)
{
    if (this == &other)
        return *this;
    samples = other.samples;
    silent = other.silent;
    clearPending = other.clearPending;
    return *this;
}

CDynamicAudioStream::~CDynamicAudioStream() = default;

void CDynamicAudioStream::SetSamplesCount(int count, bool allowShrink)
{
    // Growing from 256 to 512 adds samples the silent mark never covered, so the mark is dropped
    // first. An equal or smaller count keeps it.
    if (count > samples.GetCount())
        SetSilent(false);
    samples.SetCount(count, allowShrink);
}

void CDynamicAudioStream::Clear() noexcept
{
    clearPending = false;
    ZeroSamples(samples.GetData(), samples.GetCount(), 1);
}

} // namespace Mirren::Audio::DSP
