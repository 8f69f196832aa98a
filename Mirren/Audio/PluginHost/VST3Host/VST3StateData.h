// The saved state of a hosted VST3 plug-in while the plug-in itself is not loaded: the same
// entries the plug-in adapter writes, kept so that they survive the next save unchanged.
#pragma once

#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Audio::VST3Host
{

// Owned by the hosted plug-in reference that stands for the missing plug-in; one thread at a
// time.
class CVST3StateData : public virtual Serialization::ISerializable
{
public:
    CVST3StateData();
    // A deep copy of other's entries.
    CVST3StateData(const CVST3StateData& other);
    CVST3StateData& operator=(const CVST3StateData&) = delete;
    ~CVST3StateData() override;

    // Writes every entry held, as it is. True when every write succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Copies "version", "bypassed", "chunk" and "controllerChunk": present ones replace those
    // held, absent ones are removed unless the stream is incremental. True when "version",
    // "bypassed" and "chunk" were present, else whether the stream is incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    [[nodiscard]] const Serialization::CMemDataObject& GetRecord() const noexcept
    {
        return record;
    }

private:
    Serialization::CMemDataObject record;
};

} // namespace Mirren::Audio::VST3Host
