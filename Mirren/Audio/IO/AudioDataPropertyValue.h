// A clip as the value of a custom property: shared between the model and the processing side
// without copying samples, and shown at the processing sample rate when asked to.
#pragma once

#include "Mirren/Audio/DSP/AudioDataInterfaces.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"

namespace Mirren::Audio
{

// Holds the clip it was given (the loaded clip) and, when auto-resample is on and a target rate
// other than the clip's was set through ISampleRate, a copy converted to that rate; the current
// clip is the copy when there is one. Clones share both clips through atomic reference counts,
// so a clip lives as long as the last value that holds it. One thread at a time per value;
// clones may live on other threads.
class CAudioDataPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue,
                                public virtual DSP::ISampleRate
{
public:
    static constexpr const char* kClassId = "{81C2491E-6BA9-4C43-BCC7-D3231E48DE2F}";

    // Without a clip, auto-resample on: what the runtime factory creates.
    CAudioDataPropertyValue();
    // Takes audio (may be null) as owned; the target rate starts at the clip's rate.
    CAudioDataPropertyValue(DSP::IAudioData* audio, bool isAutoResample);
    CAudioDataPropertyValue(const CAudioDataPropertyValue& other) = default;
    CAudioDataPropertyValue& operator=(const CAudioDataPropertyValue&) = delete;
    ~CAudioDataPropertyValue() override = default;

    // Itself for its class id, the current clip for IAudioData's id (null without a clip),
    // ISampleRate only while auto-resample is on; null for anything else.
    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }

    // "autoResample", "isNull", then the loaded clip's entries: the saved state holds the clip
    // at its own rate, never the converted copy.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads what Serialize writes. False, leaving the value without a clip, when a clip is
    // announced but cannot be read; a missing flag fails only in a complete stream.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;
    // Shares the clips; no samples are copied.
    [[nodiscard]] IDynamicPropertyValue* Clone() const override;
    // True when other is of this class and both show no clip or equal clips (same rate, same
    // length, equal samples).
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override;

    // Not RT: converts the loaded clip when rate differs from the target. A conversion that
    // fails leaves the loaded clip current at its own rate; the next new rate tries again.
    void SetSampleRate(double rate) override;
    [[nodiscard]] double GetSampleRate() const override { return targetRate; }

    [[nodiscard]] const DSP::IAudioData* GetAudioData() const noexcept { return current; }
    [[nodiscard]] bool IsAutoResample() const noexcept { return isAutoResample; }

private:
    using ClipHolder = Core::RefCountItemPtr<DSP::IAudioData&>;

    void SetClip(DSP::IAudioData* audio);
    void Update();

    ClipHolder loaded;
    ClipHolder resampled;
    DSP::IAudioData* current = nullptr;
    double targetRate = 0.0;
    bool isAutoResample = true;
};

// Clip equality of the audio values: the same rate (exact), the same samples count and equal
// samples in every channel.
[[nodiscard]] bool AudioClipsEqual(const DSP::IAudioData& first, const DSP::IAudioData& second);

} // namespace Mirren::Audio
