// The clip curve, registered under its class id so that stored curves re-create it.
#include "Mirren/Audio/IO/AudioDataCurve.h"

#include "Mirren/Audio/DSP/AudioDataInterfaces.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/AudioDataSerializer.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"

#include <memory>

namespace Mirren::Audio
{

namespace
{

// Evaluates a clip as a function by turning x into a sample index and averaging that sample over
// the channels. Evaluate reaches the clip through audioData, a plain pointer that follows either
// ownedData or the value inside holder; at most one of those two is set at a time. Both setters go
// through DropAudioData before storing a new clip, and DeSerialize ends in SetAudioData, which
// keeps the three fields in step.
constexpr const char* kIsNullEntry = "isNull";

[[nodiscard]] double SampleAt(const DSP::IAudioStream& stream, int64_t index) noexcept
{
    const float* data = stream.GetData();
    // A silent channel, or one shorter than the clip claims, adds nothing but still counts.
    if (data == nullptr || stream.IsSilent() || index >= stream.GetSamplesCount())
        return 0.0;
    return static_cast<double>(data[index * stream.GetIncrement()]);
}

} // namespace

CAudioDataCurve::~CAudioDataCurve()
{
    DropAudioData();
}

void CAudioDataCurve::DropAudioData() noexcept
{
    ownedData.reset();
    audioData = nullptr;
    // The fields are cleared before Release, since giving up the last reference may destroy the
    // value audioData pointed into.
    Holder* const released = holder;
    holder = nullptr;
    if (released != nullptr)
        released->Release();
}

double CAudioDataCurve::Evaluate(double x) const
{
    if (audioData == nullptr)
        return 0.0;
    int64_t count = audioData->GetSamplesCount();
    if (maxSamplesCount >= 0 && maxSamplesCount < count)
        count = maxSamplesCount;
    if (count <= 0)
        return 0.0;
    // x spans the limited count, not the full clip: with 1000 samples and a limit of 400, x = 0.5
    // gives index 200. x = 1 gives position 400 and is held at 399; a negative or NaN x fails both
    // tests and keeps index 0.
    const double position = static_cast<double>(count) * x;
    int64_t index = 0;
    // Compared in double first: a huge or NaN x must not reach the integer conversion.
    if (position >= static_cast<double>(count))
        index = count - 1;
    else if (position > 0.0)
        index = static_cast<int64_t>(position);
    const DSP::IConstAudioStreams& streams = audioData->GetStreams();
    const int channels = streams.GetCount();
    if (channels <= 0)
        return 0.0;
    double sum = 0.0;
    for (int channel = 0; channel < channels; ++channel)
    {
        sum += SampleAt(streams.GetAt(channel), index);
    }
    // Silent channels stay in the divisor: samples 0.8 and 0 average to 0.4.
    return sum / static_cast<double>(channels);
}

Math::IFunction* CAudioDataCurve::Clone() const
{
    auto clone = std::make_unique<CAudioDataCurve>();
    clone->maxSamplesCount = maxSamplesCount;
    if (holder != nullptr)
        clone->SetAudioDataHolder(holder);
    else if (audioData != nullptr)
        clone->SetAudioData(new CAudioData(*audioData));
    return clone.release();
}

bool CAudioDataCurve::Serialize(Serialization::IWriteDataStream& stream) const
{
    const bool isNull = audioData == nullptr;
    if (!stream.WriteBool(kIsNullEntry, isNull))
        return false;
    return isNull || WriteAudioData(stream, *audioData);
}

bool CAudioDataCurve::DeSerialize(Serialization::IReadDataStream& stream)
{
    // The present state is the default, so an incremental stream that leaves the entry out keeps
    // the clip or its absence.
    bool isNull = audioData == nullptr;
    const bool isNullRead = stream.ReadBool(kIsNullEntry, isNull) || stream.IsIncremental();
    std::unique_ptr<CAudioData> audio;
    if (!isNull)
        audio.reset(ReadAudioData(stream, stream.IsIncremental() ? audioData : nullptr));
    // The old clip is dropped only now, because the read above may use it as the reference for
    // missing entries.
    SetAudioData(audio.release());
    if (isNull)
        return isNullRead;
    return audioData != nullptr;
}

void CAudioDataCurve::SetAudioData(DSP::IAudioData* audio)
{
    // audio must not be the clip already owned: the drop deletes that one before audio is stored.
    DropAudioData();
    ownedData.reset(audio);
    audioData = audio;
}

void CAudioDataCurve::SetAudioDataHolder(Holder* newHolder)
{
    if (newHolder != nullptr)
        newHolder->AddRef();
    // The new reference is taken before the old one goes, so re-setting the same holder never
    // frees its value on the way.
    DropAudioData();
    holder = newHolder;
    if (holder != nullptr)
        audioData = Runtime::QueryInterface<DSP::IAudioData>(
            static_cast<const Runtime::IDynamicObject*>(&holder->Get()));
}

} // namespace Mirren::Audio

MIRREN_REGISTER_CLASS(Mirren::Audio::CAudioDataCurve, Mirren::Math::IFunction);
