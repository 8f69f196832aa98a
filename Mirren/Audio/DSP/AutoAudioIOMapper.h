// How a hosting filter decides the channel counts of a processor it hosts (a sub-filter, a
// hosted plug-in): an audio init configuration answers a request, and the automatic mapper
// adjusts any answer so that the counts fit the hosted processor's layout.
#pragma once

#include <cstdint>

namespace Mirren::Audio::DSP
{

class IProcessInfo;

// A plain record of the hosting side, copied by value. The mapper reads and writes only the
// channel counts and the factors; the other fields are carried over.
struct CAudioInitRequest
{
    double sampleRate = 0.0;
    int32_t maxBlockSize = -1;
    int32_t inputChannels = 0;
    int32_t outputChannels = 0;
    // How many times each side is spread (1 = one to one).
    int32_t inputFactor = 0;
    int32_t outputFactor = 0;
};

class IAudioInitConfig
{
public:
    // Hosting objects ask named-objects factories for a configuration under this id; stored
    // data and factories name the interface by it, so it never changes.
    static constexpr const char* kInterfaceId = "{A0BE585B-1E48-4115-926B-735420DD2024}";
    // The name under which a hosting object's factories make its configuration.
    static constexpr const char* kObjectName = "AudioInitConfig";

    // Fills out from in for the processor described by layout (its main configuration's
    // counts are the processor's inputs and outputs) and returns out.
    virtual CAudioInitRequest& MapChannels(CAudioInitRequest& out, const IProcessInfo& layout,
                                           const CAudioInitRequest& in) const = 0;
    virtual ~IAudioInitConfig() {}
};

// Applies an inner configuration first when it has one (borrowed, shared by copies), then
// raises the counts to its minimums and brings unequal counts in line with the processor:
// a processor that cannot spread the larger side gets the smaller count on both, one that can
// gets a factor. A mono-to-stereo answer always becomes stereo in and out.
class CAutoAudioIOMapper : public virtual IAudioInitConfig
{
public:
    CAutoAudioIOMapper(int32_t minimumInputs = 0, int32_t minimumOutputs = 0,
                       const IAudioInitConfig* inner = nullptr) noexcept
        : minimumInputs(minimumInputs), minimumOutputs(minimumOutputs), inner(inner)
    {
    }
    CAutoAudioIOMapper(const CAutoAudioIOMapper& other) = default;
    ~CAutoAudioIOMapper() override = default;

    CAudioInitRequest& MapChannels(CAudioInitRequest& out, const IProcessInfo& layout,
                                   const CAudioInitRequest& in) const override;

private:
    int32_t minimumInputs;
    int32_t minimumOutputs;
    const IAudioInitConfig* inner;
};

} // namespace Mirren::Audio::DSP
