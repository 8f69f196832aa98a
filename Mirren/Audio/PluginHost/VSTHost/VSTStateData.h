// The saved state of a hosted VST2 plug-in while the plug-in itself is not loaded: the same
// entries the plug-in adapter writes, kept so that they survive the next save unchanged.
#pragma once

#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Audio::VSTHost
{

// Owned by the hosted plug-in reference that stands for the missing plug-in; one thread at a
// time.
class CVSTStateData : public virtual Serialization::ISerializable
{
public:
    CVSTStateData();
    CVSTStateData(const CVSTStateData&) = delete;
    CVSTStateData& operator=(const CVSTStateData&) = delete;
    ~CVSTStateData() override;

    // Writes every entry held, as it is. True when every write succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Copies the plug-in entries of stream: present ones replace those held, absent ones are
    // removed unless the stream is incremental; the "p" entries are copied up to the first
    // missing index (from there on, a complete stream leaves none). True when "version",
    // "bypassed" and "uniqueID" (and from version 2 on "programNumber" and "programName") were
    // present, else whether the stream is incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // The entries held.
    [[nodiscard]] const Serialization::CMemDataObject& GetRecord() const noexcept
    {
        return record;
    }
    // Removes the entry of that name; true also when there was none.
    bool RemoveEntry(const char* name) { return record.RemoveEntry(name); }

private:
    Serialization::CMemDataObject record;
};

} // namespace Mirren::Audio::VSTHost
