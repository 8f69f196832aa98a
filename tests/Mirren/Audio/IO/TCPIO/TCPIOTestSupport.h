// Clips, streams and ports shared by the network tests: deterministic audio, a byte stream that
// follows a script and a free loopback port.
#pragma once

#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Platform/Sockets/Socket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace Mirren::Audio::IO::TCPIO::Testing
{

// A port nobody listens on right now.
[[nodiscard]] inline int FreePort()
{
    int socket = Platform::Sockets::CreateListeningSocket(
        "localhost", 0, 0, Platform::Sockets::SetDefaultSocketOptions);
    const int port = Platform::Sockets::GetLocalPort(socket);
    Platform::Sockets::CloseSocket(socket);
    return port;
}

// A planar clip of channels x samples: a different sine and some noise per channel, within ±0.9.
inline std::unique_ptr<CAudioData> MakeClip(int channels, int samples, double rate = 48000.0,
                                            unsigned seed = 1)
{
    auto clip = std::make_unique<CAudioData>();
    clip->SetSampleRate(rate);
    clip->SetSamplesCount(samples);
    clip->SetChannelsCount(channels);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    for (int channel = 0; channel < channels; ++channel)
    {
        clip->SetChannel(channel, new float[static_cast<size_t>(samples)], samples, 0, 1, true);
        float* data = clip->GetStreams().GetAt(channel).GetData();
        for (int index = 0; index < samples; ++index)
            data[index] =
                0.8f * static_cast<float>(std::sin(0.01 * (channel + 1) * index)) + noise(random);
    }
    return clip;
}

// The bytes of a record as a frame's payload carries them.
[[nodiscard]] inline std::vector<uint8_t> RecordImage(const Serialization::CMemDataObject& record)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(record.GetBinaryImageSize()));
    uint64_t written = 0;
    EXPECT_TRUE(record.WriteBinaryImage(bytes.data(), bytes.size(), written));
    bytes.resize(static_cast<size_t>(written));
    return bytes;
}

} // namespace Mirren::Audio::IO::TCPIO::Testing
