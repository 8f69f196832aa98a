// A probe for a stored typed-value record: handed to a reader's ReadObject, it tells whether the
// record exists as an object, whether its stream is incremental and which entries it carries, so
// that a value reader can choose what to read the record into before reading it.
#pragma once

#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Serialization
{

// Every flag starts false. One probe serves one ReadObject call; it reads nothing but the two
// record entries and keeps nothing of their values.
class CTypeDeSerializerTester : public virtual IDeSerialize
{
public:
    // Records that it ran and whether stream is incremental; only from an incremental stream it
    // also looks for "isNull" (Bool) and "type" (String), since a complete record always holds
    // what it needs. Always true, so that the caller's ReadObject reports whether the object
    // was found.
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override;

    // True once DeSerialize ran: the record exists and holds an object.
    [[nodiscard]] bool WasInvoked() const noexcept { return invoked; }
    [[nodiscard]] bool IsIncremental() const noexcept { return incremental; }
    // In an incremental record only: whether a Bool "isNull" could be read.
    [[nodiscard]] bool HasIsNull() const noexcept { return hasIsNull; }
    // In an incremental record only: whether a String "type" could be read.
    [[nodiscard]] bool HasType() const noexcept { return hasType; }

private:
    bool invoked = false;
    bool incremental = false;
    bool hasIsNull = false;
    bool hasType = false;
};

} // namespace Mirren::Serialization
