// The ids by which model values hand out a clip and take a processing sample rate: a custom
// property value answers them through GetInterface.
#pragma once

#include "Mirren/Audio/DSP/AudioData.h"
#include "Mirren/Runtime/TypeIds.h"

namespace Mirren::Audio::DSP
{

// Stored data and lookups name IAudioData by this id, so it never changes.
inline constexpr char kAudioDataInterfaceId[] = "{629F8BB5-C3C2-4F6E-8C12-F93F8A275F4F}";

// Offered by values that keep their clip converted to the rate the processing runs at: the
// plug-in sets that rate at set-up.
class ISampleRate
{
public:
    // The lower-case letters are part of the id.
    static constexpr const char* kInterfaceId = "{574C8AD2-6323-4f69-8F26-2E156B5F914C}";

    virtual void SetSampleRate(double rate) = 0;
    [[nodiscard]] virtual double GetSampleRate() const = 0;
    virtual ~ISampleRate() {}
};

} // namespace Mirren::Audio::DSP

namespace Mirren::Runtime
{

template<>
struct TTypeIds<Audio::DSP::IAudioData>
{
    [[nodiscard]] static constexpr const char* GetInterfaceId() noexcept
    {
        return Audio::DSP::kAudioDataInterfaceId;
    }
};

} // namespace Mirren::Runtime
