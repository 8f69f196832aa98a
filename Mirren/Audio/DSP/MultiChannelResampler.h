// Sample-rate conversion of several channels at once, through one multi-channel converter:
// received streams at another rate, loaded audio at the host's rate, and oversampled hosted
// plug-ins.
#pragma once

#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/Array.h"

#include <cstdint>

struct SRC_STATE_tag;

namespace Mirren::Audio::DSP
{

class IAudioStream;

// Owned by its user, created and primed during set-up, then processed on one thread at a time
// (the audio thread). ratio is always output rate / input rate; the converter accepts 1/256 to
// 256, and a call with any other ratio produces nothing. Every channel moves on by the same
// input frames in each call; when the converter could not be created, or a conversion fails,
// every channel is left out of a call's result.
class CMultiChannelResampler
{
public:
    // Primed with this many input frames at most per call, into this much output room.
    static constexpr int32_t kPrimeInputFrames = 256;
    static constexpr int32_t kPrimeOutputFrames = 1024;

    // Not RT: creates the converter for all channels (a count below 0 counts as 0) and its
    // buffers: quality 0 the fastest sinc converter, 2 the best, any other value the medium one.
    // A converter that cannot be created leaves every call failing; that is not reported here.
    CMultiChannelResampler(int32_t channels, int32_t quality);
    CMultiChannelResampler(const CMultiChannelResampler&) = delete;
    CMultiChannelResampler& operator=(const CMultiChannelResampler&) = delete;
    ~CMultiChannelResampler();

    [[nodiscard]] int32_t GetChannelsCount() const noexcept;
    [[nodiscard]] int32_t GetQuality() const noexcept { return quality; }

    // Not RT (set-up, right after construction): feeds the converter silence until it starts
    // to output, so that the first real samples come out after the returned delay, in output
    // frames: 0 without channels, −1 on a failure (bad ratio, no converter, or no output after a
    // bounded number of calls).
    [[nodiscard]] double Prime(double ratio) noexcept;

    // RT: converts inputFrames frames (at most the shortest input stream's length) of each
    // channel below the counts of channels, inputs and outputs into its output stream, offered
    // ceil(inputFrames × ratio) frames of room, or the shortest output stream's length when that
    // is shorter. Inputs of any increment are read (a constant stream's value stands for every
    // frame); a channel without an input is fed silence. An output stream must be contiguous
    // (increment 1), or its channel is left out. Returns the frames generated for the channels
    // written, 0 when none was (the converter then does not move on).
    [[nodiscard]] int32_t Process(const Containers::IConstVector<IAudioStream>& inputs,
                                  Containers::IVector<IAudioStream>& outputs, int32_t inputFrames,
                                  double ratio) noexcept;

    // RT: the same for every channel, on contiguous buffers (one pointer per channel in each
    // array) with outputFrames frames of room. Returns the input frames used, 0 on a failure.
    [[nodiscard]] int32_t Process(const float* const* inputs, float* const* outputs,
                                  int32_t inputFrames, int32_t outputFrames, double ratio) noexcept;

private:
    // RT: inputFrames frames from the gathered channels (null: silence; increment 0: a constant)
    // through the interleaved buffers into the outputs (null: not written), until the input is
    // used or room frames are generated. False on a converter error.
    [[nodiscard]] bool Convert(int32_t inputFrames, int32_t room, double ratio, long& used,
                               long& generated) noexcept;

    SRC_STATE_tag* converter = nullptr;
    int32_t channelsCount = 0;
    int32_t quality = 0;
    // Interleaved frames on their way in and out, and each channel's source and destination
    // for the call in progress: sized at construction.
    Core::Array<float> interleavedInput;
    Core::Array<float> interleavedOutput;
    Core::Array<const float*> channelInputs;
    Core::Array<int> channelIncrements;
    Core::Array<float*> channelOutputs;
};

} // namespace Mirren::Audio::DSP
