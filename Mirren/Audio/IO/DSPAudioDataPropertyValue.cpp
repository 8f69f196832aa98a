// The inline clip value, registered under its class id so that stored states re-create it.
#include "Mirren/Audio/IO/DSPAudioDataPropertyValue.h"

#include "Mirren/Audio/DSP/AudioDataInterfaces.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/AudioDataPropertyValue.h"
#include "Mirren/Audio/IO/AudioDataSerializer.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Audio
{

// Keeps one audio clip as a property value that can be looked up by interface id, saved, restored,
// copied and compared. The clip exists from construction on and is replaced only after a
// successful read, so the methods use it without a null test.
CDSPAudioDataPropertyValue::CDSPAudioDataPropertyValue() : audio(std::make_unique<CAudioData>()) {}

CDSPAudioDataPropertyValue::~CDSPAudioDataPropertyValue() = default;

const void* CDSPAudioDataPropertyValue::GetInterface(const char* id) const
{
    return const_cast<CDSPAudioDataPropertyValue*>(this)->GetInterface(id);
}

void* CDSPAudioDataPropertyValue::GetInterface(const char* id)
{
    if (id == nullptr)
        return nullptr;
    if (Core::StringEquals(id, kClassId))
        return this;
    // The cast comes before the conversion to void*, as the caller can only turn the address back
    // into the interface it asked for.
    if (Core::StringEquals(id, DSP::kAudioDataInterfaceId))
        return static_cast<DSP::IAudioData*>(audio.get());
    return nullptr;
}

bool CDSPAudioDataPropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
    return WriteAudioData(stream, *audio);
}

bool CDSPAudioDataPropertyValue::DeSerialize(Serialization::IReadDataStream& stream)
{
    CAudioData* const read = ReadAudioData(stream, stream.IsIncremental() ? audio.get() : nullptr);
    if (read == nullptr)
        return false;
    // Frees the old clip: pointers and references obtained from GetInterface or GetAudioData
    // earlier are invalid from here on.
    audio.reset(read);
    return true;
}

Mirren::DataModel::Objects::IDynamicPropertyValue* CDSPAudioDataPropertyValue::Clone() const
{
    return new CAudioDataPropertyValue(new CAudioData(*audio), true);
}

bool CDSPAudioDataPropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
    // Asking for the interface instead of the class lets this value equal one of another type,
    // such as its own clone. A value that offers no clip is unequal even when this clip is empty.
    const auto* clip = Runtime::QueryInterface<DSP::IAudioData>(
        static_cast<const Runtime::IDynamicObject*>(&other));
    return clip != nullptr && AudioClipsEqual(*clip, *audio);
}

} // namespace Mirren::Audio

MIRREN_REGISTER_CLASS(Mirren::Audio::CDSPAudioDataPropertyValue,
                      Mirren::DataModel::Objects::IDynamicPropertyValue);
