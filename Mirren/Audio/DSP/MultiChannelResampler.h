// Sample-rate conversion of several channels at once, one converter per channel: received
// streams at another rate, loaded audio at the host's rate, and oversampled hosted plug-ins.
#pragma once

#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/Array.h"

#include <cstdint>

struct SRC_STATE_tag;

namespace Mirren::Audio::DSP
{

class IAudioStream;

// Owned by its user, created and primed during set-up, then processed on one thread at a time
// (the audio thread). ratio is always output rate / input rate; the converters accept 1/256 to
// 256, and a call with any other ratio produces nothing. A channel whose converter could not
// be created, or whose conversion fails, is left out of a call's result.
class CMultiChannelResampler
{
public:
    // Primed with this many input frames at most per call, into this much output room.
    static constexpr int32_t kPrimeInputFrames = 256;
    static constexpr int32_t kPrimeOutputFrames = 1024;

    // Not RT: creates one converter per channel (a count below 0 counts as 0): quality 0 the
    // fastest sinc converter, 2 the best, any other value the medium one. A converter that
    // cannot be created leaves its channel failing in every call; that is not reported here.
    CMultiChannelResampler(int32_t channels, int32_t quality);
    CMultiChannelResampler(const CMultiChannelResampler&) = delete;
    CMultiChannelResampler& operator=(const CMultiChannelResampler&) = delete;
    ~CMultiChannelResampler();

    [[nodiscard]] int32_t GetChannelsCount() const noexcept;
    [[nodiscard]] int32_t GetQuality() const noexcept { return quality; }

    // Not RT (set-up, right after construction): feeds every converter silence until it starts
    // to output, so that the first real samples come out after the returned delay, in output
    // frames, of the last channel: 0 without channels, −1 when the last channel failed (bad
    // ratio, no converter, or no output after a bounded number of calls). The other channels
    // are primed whatever the last one does.
    [[nodiscard]] double Prime(double ratio) noexcept;

    // RT: converts inputFrames frames (at most an input stream's length) of each channel below
    // the counts of converters, inputs and outputs into its output stream, offered
    // ceil(inputFrames × ratio) frames of room, or the output stream's length when that is
    // shorter. Inputs of any increment are read (a constant stream's value stands for every
    // frame); an output stream must be contiguous (increment 1), or its channel is left out.
    // Returns the frames generated for the last channel converted, 0 when none was.
    [[nodiscard]] int32_t Process(const Containers::IConstVector<IAudioStream>& inputs,
                                  Containers::IVector<IAudioStream>& outputs, int32_t inputFrames,
                                  double ratio) noexcept;

    // RT: the same for every channel, on contiguous buffers (one pointer per channel in each
    // array) with outputFrames frames of room. Returns the input frames used by the last
    // channel converted, 0 when none was.
    [[nodiscard]] int32_t Process(const float* const* inputs, float* const* outputs,
                                  int32_t inputFrames, int32_t outputFrames, double ratio) noexcept;

private:
    Core::Array<SRC_STATE_tag*> converters;
    int32_t quality = 0;
};

} // namespace Mirren::Audio::DSP
