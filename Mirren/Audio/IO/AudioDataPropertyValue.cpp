// The shared clip value, registered under its class id so that stored states re-create it.
#include "Mirren/Audio/IO/AudioDataPropertyValue.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/AudioDataResampler.h"
#include "Mirren/Audio/IO/AudioDataSerializer.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"

#include <memory>

namespace Mirren::Audio
{

namespace
{

// Keeps a loaded clip and, when needed, a copy converted to the target rate, and shows one of them
// through current. That is a raw pointer into loaded or resampled, so code that replaces either
// holder must set it again, as SetClip and Update do. New rates enter through SetSampleRate and
// new clips through SetClip; both lead to Update, which picks or converts the clip. Serialize and
// DeSerialize work on the loaded clip, while IsEqual and GetInterface use the current one.
constexpr const char* kAutoResampleEntry = "autoResample";
constexpr const char* kPropertyIsNullEntry = "isNull";
// Medium quality: a clip is converted once per rate, so the better converter is affordable.
constexpr int kResampleQuality = 1;

[[nodiscard]] Core::RefCountItemPtr<DSP::IAudioData&> MakeClipHolder(DSP::IAudioData* audio)
{
    if (audio == nullptr)
        return {};
    return Core::RefCountItemPtr<DSP::IAudioData&>::Adopt(
        Core::MTRefCountItem<DSP::IAudioData&>::Create(audio));
}

} // namespace

bool AudioClipsEqual(const DSP::IAudioData& first, const DSP::IAudioData& second)
{
    return first.GetSampleRate() == second.GetSampleRate() &&
           first.GetSamplesCount() == second.GetSamplesCount() &&
           DSP::AudioStreamsEqual(first.GetStreams(), second.GetStreams(), -1);
}

CAudioDataPropertyValue::CAudioDataPropertyValue() = default;

CAudioDataPropertyValue::CAudioDataPropertyValue(DSP::IAudioData* audio, bool isAutoResample)
    : loaded(MakeClipHolder(audio)), current(audio),
      targetRate(audio != nullptr ? audio->GetSampleRate() : 0.0), isAutoResample(isAutoResample)
{
}

const void* CAudioDataPropertyValue::GetInterface(const char* id) const
{
    return const_cast<CAudioDataPropertyValue*>(this)->GetInterface(id);
}

void* CAudioDataPropertyValue::GetInterface(const char* id)
{
    if (id == nullptr)
        return nullptr;
    if (Core::StringEquals(id, kClassId))
        return this;
    if (Core::StringEquals(id, DSP::kAudioDataInterfaceId))
        return current;
    // The cast matters because the result travels as void*: it must hold the address of the
    // ISampleRate base, which can differ from this.
    if (isAutoResample && Core::StringEquals(id, DSP::ISampleRate::kInterfaceId))
        return static_cast<DSP::ISampleRate*>(this);
    return nullptr;
}

bool CAudioDataPropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
    // The flag is a preference of the value; a stream that cannot take it still gets the clip.
    static_cast<void>(stream.WriteBool(kAutoResampleEntry, isAutoResample));
    const bool isNull = !loaded;
    if (!stream.WriteBool(kPropertyIsNullEntry, isNull))
        return false;
    return isNull || WriteAudioData(stream, loaded->Get());
}

bool CAudioDataPropertyValue::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool isIncremental = stream.IsIncremental();
    // The flag is read before SetClip runs, since SetClip uses it to decide whether the old target
    // rate still applies.
    const bool isFlagRead = stream.ReadBool(kAutoResampleEntry, isAutoResample) || isIncremental;
    bool isNull = !loaded;
    const bool isNullRead = stream.ReadBool(kPropertyIsNullEntry, isNull) || isIncremental;
    if (isNull)
    {
        SetClip(nullptr);
        return isFlagRead && isNullRead;
    }
    // Missing entries are filled from the loaded clip, not the converted copy, to match what
    // Serialize writes. SetClip comes after the read because it releases this reference.
    const DSP::IAudioData* reference = isIncremental && loaded ? &loaded->Get() : nullptr;
    std::unique_ptr<CAudioData> audio(ReadAudioData(stream, reference));
    const bool isRead = audio != nullptr;
    SetClip(audio.release());
    return isRead;
}

Mirren::DataModel::Objects::IDynamicPropertyValue* CAudioDataPropertyValue::Clone() const
{
    // The copied holders keep both clips alive, so the copied raw current pointer stays valid in
    // the clone.
    return new CAudioDataPropertyValue(*this);
}

bool CAudioDataPropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
    const auto* value = static_cast<const CAudioDataPropertyValue*>(other.GetInterface(kClassId));
    if (value == nullptr)
        return false;
    if (current == nullptr || value->current == nullptr)
        return current == value->current;
    // The current clips are compared, so two values sharing a loaded clip can differ once their
    // target rates do.
    return AudioClipsEqual(*current, *value->current);
}

void CAudioDataPropertyValue::SetSampleRate(double rate)
{
    if (rate == targetRate)
        return;
    targetRate = rate;
    Update();
}

void CAudioDataPropertyValue::SetClip(DSP::IAudioData* audio)
{
    // The old copy goes first, or Update could take it for a conversion of the new clip when the
    // rates match.
    resampled.Reset();
    loaded = MakeClipHolder(audio);
    current = audio;
    if (audio == nullptr)
        return;
    // With auto-resample on, a target of 48000 survives a new 44100 clip and Update converts it;
    // with it off, the target becomes 44100 and the clip is shown as it is.
    if (targetRate == 0.0 || !isAutoResample)
        targetRate = audio->GetSampleRate();
    Update();
}

void CAudioDataPropertyValue::Update()
{
    if (!loaded)
        return;
    DSP::IAudioData& clip = loaded->Get();
    if (targetRate == 0.0 || targetRate == clip.GetSampleRate())
    {
        resampled.Reset();
        current = &clip;
        return;
    }
    if (!resampled || resampled->Get().GetSampleRate() != targetRate)
    {
        // current may still point into the copy released here, so both outcomes below set it
        // again.
        resampled = MakeClipHolder(ResampleAudioData(clip, targetRate, kResampleQuality));
        if (!resampled)
        {
            current = &clip;
            return;
        }
    }
    current = &resampled->Get();
}

} // namespace Mirren::Audio

MIRREN_REGISTER_CLASS(Mirren::Audio::CAudioDataPropertyValue,
                      Mirren::DataModel::Objects::IDynamicPropertyValue);
