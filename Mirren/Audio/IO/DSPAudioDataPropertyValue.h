// A clip held inline by a custom property value: effects that compute their own clip (a captured
// impulse response) publish it this way and save its samples with the state.
#pragma once

#include "Mirren/DataModel/DynamicPropertyValue.h"

#include <memory>

namespace Mirren::Audio
{

class CAudioData;

// Owns its clip, which starts empty. One thread at a time.
class CDSPAudioDataPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* kClassId = "{E0891B28-5F48-4F15-A3C6-868DFB446586}";

    CDSPAudioDataPropertyValue();
    CDSPAudioDataPropertyValue(const CDSPAudioDataPropertyValue&) = delete;
    CDSPAudioDataPropertyValue& operator=(const CDSPAudioDataPropertyValue&) = delete;
    ~CDSPAudioDataPropertyValue() override;

    // Itself for its class id, the clip for IAudioData's id, null for anything else.
    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }

    // The clip's entries and nothing else.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads the clip's entries back, so that a saved state restores the samples. False, with
    // the clip unchanged, when they cannot be read.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;
    // A shared-clip value (CAudioDataPropertyValue, auto-resample on) owning a copy of the clip.
    [[nodiscard]] IDynamicPropertyValue* Clone() const override;
    // True when other offers a clip equal to this one.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override;

    [[nodiscard]] CAudioData& GetAudioData() noexcept { return *audio; }
    [[nodiscard]] const CAudioData& GetAudioData() const noexcept { return *audio; }

private:
    // Never null.
    std::unique_ptr<CAudioData> audio;
};

} // namespace Mirren::Audio
