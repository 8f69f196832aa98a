// A clip shown as a curve: waveform displays and the convolution effect's impulse response read
// it as a function of the position in the clip.
#pragma once

#include "Mirren/Math/Function.h"

#include <cstdint>
#include <memory>

namespace Mirren::Core
{
template<typename T>
class IRefCountItem;
}

namespace Mirren::DataModel::Objects
{
class IDynamicPropertyValue;
}

namespace Mirren::Audio
{

namespace DSP
{
class IAudioData;
}

// f(x) for x in 0..1 is the clip's sample at that fraction of its length, averaged over the
// channels; 0 without a clip. The clip is either owned by the curve or belongs to a custom
// property value the curve holds a reference on. Evaluate may run on several threads at once;
// the setters and DeSerialize are the owner's, one thread at a time.
class CAudioDataCurve : public virtual Math::IFunction
{
public:
    static constexpr const char* kClassId = "{8FECD0D5-90DB-4EC8-96CF-646ED45B42AC}";
    using Holder = Core::IRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>;

    CAudioDataCurve() = default;
    CAudioDataCurve(const CAudioDataCurve&) = delete;
    CAudioDataCurve& operator=(const CAudioDataCurve&) = delete;
    ~CAudioDataCurve() override;

    [[nodiscard]] double Evaluate(double x) const override;
    // A curve over the same holder (one more reference) with the same limit; a clip the curve
    // owns is copied, so the clone never shows less than its source.
    [[nodiscard]] Math::IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // "isNull", then the clip's entries when there is one.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // The clip read replaces the current one as owned data and the holder is released. False
    // when "isNull" is missing from a complete stream or the clip cannot be read (the curve is
    // then empty).
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // Takes audio (may be null) as owned; the previous clip is deleted when owned and the holder
    // released.
    void SetAudioData(DSP::IAudioData* audio);
    // Shows the IAudioData of holder's value (none when it offers none), taking a reference on
    // holder; null shows nothing.
    void SetAudioDataHolder(Holder* holder);
    // At most this many samples of the clip are shown; negative for all of them.
    void SetMaxSamplesCount(int64_t count) noexcept { maxSamplesCount = count; }

    [[nodiscard]] const DSP::IAudioData* GetAudioData() const noexcept { return audioData; }

private:
    void DropAudioData() noexcept;

    // Set when the curve owns its clip; audioData then points to it.
    std::unique_ptr<DSP::IAudioData> ownedData;
    const DSP::IAudioData* audioData = nullptr;
    Holder* holder = nullptr;
    int64_t maxSamplesCount = -1;
};

} // namespace Mirren::Audio
