// What the convolver tests share: clips in memory and made by sox, noise responses,
// impulse-response property values, the direct convolution they are checked against, a driver
// of the convolver whose preparation runs only when a test waits for it, and a way in to the
// hand-over between the preparation and the audio thread.
#pragma once

#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/Filters/Convolver.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/AudioDataPropertyValue.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/WorkerThreadsPool.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace Mirren::Testing::ConvolverTests
{

using SharedResponse = Core::RefCountItemPtr<const DataModel::Objects::IDynamicPropertyValue&>;
using Channels = std::vector<std::vector<float>>;

// A planar clip of the given channels (equal lengths).
inline Audio::CAudioData* MakeClip(const Channels& channels, double rate)
{
    auto* clip = new Audio::CAudioData();
    clip->SetSampleRate(rate);
    clip->SetChannelsCount(static_cast<int>(channels.size()));
    const int count = channels.empty() ? 0 : static_cast<int>(channels[0].size());
    clip->SetSamplesCount(count);
    for (size_t channel = 0; channel < channels.size(); ++channel)
    {
        auto* samples = new float[static_cast<size_t>(std::max(count, 1))];
        std::copy(channels[channel].begin(), channels[channel].end(), samples);
        clip->SetChannel(static_cast<int>(channel), samples, count, 0, 1, true);
    }
    return clip;
}

// Decaying noise of length samples per channel, repeatable from run to run: a response long
// enough for far tails when length is.
inline Channels DecayingNoise(size_t length, int channels, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    Channels noise(static_cast<size_t>(channels), std::vector<float>(length));
    for (std::vector<float>& channel : noise)
    {
        for (size_t k = 0; k < length; ++k)
            channel[k] = uniform(random) * std::exp(-4.0f * static_cast<float>(k) / length);
    }
    return noise;
}

// A property value as the model shares it; takes value.
inline SharedResponse Share(DataModel::Objects::IDynamicPropertyValue* value)
{
    return SharedResponse::Adopt(
        Core::MTRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>::Create(value));
}

inline SharedResponse ShareClip(Audio::CAudioData* clip)
{
    return Share(new Audio::CAudioDataPropertyValue(clip, false));
}

inline void SetResponse(CEffectTestDriver& driver, const SharedResponse& response)
{
    Audio::DSP::CFilterProperties& next = driver.GetVariations().GetNextSet();
    next.GetCustomPropertiesValues().SetAt(0, response.GetItem());
    next.GetDirty(Audio::DSP::kInputKindCustomProperties).GetAt(0).SetDirty();
}

// y = x * h, the first outputLength samples.
inline std::vector<double> DirectConvolution(const std::vector<float>& x,
                                             const std::vector<float>& h, size_t outputLength)
{
    std::vector<double> y(outputLength, 0.0);
    for (size_t i = 0; i < x.size() && i < outputLength; ++i)
    {
        if (x[i] == 0.0f)
            continue;
        const size_t end = std::min(h.size(), outputLength - i);
        for (size_t k = 0; k < end; ++k)
            y[i + k] += static_cast<double>(x[i]) * h[k];
    }
    return y;
}

// A folder of its own under the system's temporary folder, removed with the object.
class CTempFolder
{
public:
    CTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "convolverXXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    ~CTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    [[nodiscard]] std::string File(const std::string& name) const
    {
        return (std::filesystem::path(path) / name).string();
    }

    // A decaying noise burst of 32-bit float samples, repeatable from run to run.
    [[nodiscard]] std::string MakeResponse(const std::string& name, double seconds, int rate,
                                           int channels) const
    {
        const std::string file = File(name);
        char command[512];
        std::snprintf(command, sizeof(command),
                      "sox -R -n -r %d -c %d -b 32 -e floating-point '%s' synth %g whitenoise "
                      "vol 0.5 fade q 0 %g %g 2>/dev/null",
                      rate, channels, file.c_str(), seconds, seconds, seconds);
        EXPECT_EQ(std::system(command), 0) << command;
        return file;
    }

private:
    std::string path;
};

// A convolver driven by the effect test driver. Its preparation runs only inside
// WaitUntilPrepared (a pool without threads that relays nothing), so a test decides exactly
// which block sees a new response; the channels run on the given audio pool.
class CConvolverRig
{
public:
    explicit CConvolverRig(int channels, System::CWorkerThreadsPool* audioPool = nullptr)
        : convolver(channels), driver(convolver)
    {
        convolver.SetWorkerPools(audioPool, &preparationPool);
    }

    // Hands the response over with an empty block, then prepares it; the next block takes it.
    void Load(const SharedResponse& response)
    {
        SetResponse(driver, response);
        driver.Process(0);
        convolver.WaitUntilPrepared();
    }

    // Hands the response over between blocks, as an owner does, without a block that would tell
    // the convolver that the audio stopped; then prepares it.
    void HandOver(const SharedResponse& response)
    {
        Audio::DSP::CFilterProperties changes;
        changes.ResizeFor(convolver);
        changes.GetCustomPropertiesValues().SetAt(0, response.GetItem());
        changes.GetDirty(Audio::DSP::kInputKindCustomProperties).GetAt(0).SetDirty();
        convolver.UpdateInputs(changes);
        convolver.WaitUntilPrepared();
    }

    // Blocks of blockSize (the last one shorter) over input (per channel), collected.
    Channels Run(const Channels& input, int blockSize)
    {
        const size_t length = input.empty() ? 0 : input[0].size();
        Channels output(static_cast<size_t>(driver.GetOutputsCount()), std::vector<float>(length));
        for (size_t start = 0; start < length; start += static_cast<size_t>(blockSize))
        {
            const int count = static_cast<int>(std::min<size_t>(blockSize, length - start));
            driver.SetInputSignal([&input, start](int channel, int sample)
                                  { return input[static_cast<size_t>(channel)][start + sample]; });
            driver.Process(count);
            for (size_t channel = 0; channel < output.size(); ++channel)
            {
                for (int sample = 0; sample < count; ++sample)
                    output[channel][start + sample] =
                        driver.Output(static_cast<int>(channel), sample);
            }
        }
        // Later blocks must not read input after it is gone.
        driver.SetInputSignal({});
        return output;
    }

    System::CWorkerThreadsPool preparationPool{0, System::kBackgroundPoolPriority, nullptr};
    Audio::DSP::Filters::CConvolver convolver;
    CEffectTestDriver driver;
};

} // namespace Mirren::Testing::ConvolverTests

namespace Mirren::Audio::DSP::Filters
{

// The convolver's back door for its tests: the lock a publishing job holds, and the room of the
// list where replaced objects wait for the job.
class CConvolverTestAccess
{
public:
    [[nodiscard]] static System::CCriticalSection& GetHandOverLock(CConvolver& convolver)
    {
        return convolver.background.GetCallsLock();
    }
    // Takes the list's whole reserved room with calls that do nothing; the job's next run, or
    // RunDeferred, empties it.
    static void FillDeferredRoom(CConvolver& convolver)
    {
        System::CCriticalSection& lock = GetHandOverLock(convolver);
        lock.Lock();
        while (convolver.background.HasItemRoom(1))
            EXPECT_TRUE(convolver.background.EnqueueItem(nullptr, [](void*) {}));
        lock.Unlock();
    }
    static void RunDeferred(CConvolver& convolver) { convolver.background.RunPendingItems(); }
};

} // namespace Mirren::Audio::DSP::Filters
