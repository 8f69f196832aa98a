// The replaceable target of the curve and surface proxies: who owns it, its stored form and the
// fall-back to a shared library instance when there is none.
#pragma once

#include "Mirren/Core/Ownership.h"

namespace Mirren::Serialization
{
class IReadDataStream;
class IWriteDataStream;
} // namespace Mirren::Serialization

namespace Mirren::Math
{

// Holds the target of a proxy over Interface (IFunction or IBinaryFunction). The target is either
// owned (deleted when replaced or with the holder) or borrowed (its owner keeps it alive); the
// shared default is always borrowed. There is always a target. No lock.
template<class Interface>
class TProxyTarget
{
public:
    // The shared library instance that stands in when there is no target.
    using DefaultGetter = const Interface* (*)();

    explicit TProxyTarget(DefaultGetter getDefault);
    // Owns a clone of other's target.
    TProxyTarget(const TProxyTarget& other);
    TProxyTarget& operator=(const TProxyTarget&) = delete;

    // The previous target is deleted when it was owned and is not target itself. A null target
    // gives the shared default, borrowed.
    void Set(const Interface* target, bool owned);
    [[nodiscard]] const Interface* Get() const noexcept { return target.GetObject(); }
    [[nodiscard]] bool IsOwned() const noexcept { return target.IsOwned(); }

    // Writes the target as the typed-value record "value".
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const;
    // Reads "value"; the holder then owns what it read, and a borrowed target is never changed.
    // A record that is missing, unreadable or says null leaves the target unchanged on an
    // incremental stream; on a complete stream the target goes back to the shared default and
    // the read fails. True when the record was read or the stream is incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream);

private:
    DefaultGetter getDefault;
    Core::TOwnershipWithClone<const Interface> target;
};

} // namespace Mirren::Math
