// One typed value of an undo snapshot: written once when the snapshot is taken, then only read
// and compared while snapshots share it.
#pragma once

#include "Mirren/Serialization/TypedValueBlock.h"

#include <cstdint>
#include <memory>

namespace Mirren::Containers
{
class IConstNamedAttributes;
}

namespace Mirren::Serialization
{

class CIncrementalMemDataObject;
class ISerialize;
class IDeSerialize;

// A value with the type codes and the strict reads, writes and equality tests of CDataBuffer
// (TTypedValueBlock). Every write frees the old content and stores the new one in fresh
// storage. An Object value owns its nested snapshot. Snapshots share values through
// std::shared_ptr, so a stored value is never written again. Not locked: one thread at a time.
class CIncrementalDataBuffer final : public TTypedValueBlock<CIncrementalDataBuffer>
{
public:
    // A "None" value holding size zeroed bytes (the snapshots always pass 0). attributes is not
    // owned; the nested snapshots this value creates carry it.
    explicit CIncrementalDataBuffer(uint64_t size = 0,
                                    const Containers::IConstNamedAttributes* attributes = nullptr);
    CIncrementalDataBuffer(const CIncrementalDataBuffer&) = delete;
    CIncrementalDataBuffer& operator=(const CIncrementalDataBuffer&) = delete;
    ~CIncrementalDataBuffer();

    // Only for an Object value: the object reads itself from the nested snapshot.
    [[nodiscard]] bool ReadObject(IDeSerialize& object);
    // Replaces the content with a new nested snapshot into which object writes itself. The
    // nested snapshot is written against reference's nested snapshot when reference holds an
    // Object value; isUnchanged then tells whether the object wrote exactly what that snapshot
    // holds (always false without such a reference). The value is an Object whatever the
    // result, which is the object's Serialize result.
    [[nodiscard]] bool WriteObject(const ISerialize& object,
                                   const CIncrementalDataBuffer* reference, bool& isUnchanged);

    // Same type code, length and payload bytes. Two Object values are equal only when they are
    // one and the same value, since each owns its nested snapshot.
    [[nodiscard]] bool Equals(const CIncrementalDataBuffer& other) const noexcept;

    // The nested snapshot of an Object value, null for every other type.
    [[nodiscard]] const CIncrementalMemDataObject* GetObject() const noexcept
    {
        return nested.get();
    }
    [[nodiscard]] const Containers::IConstNamedAttributes* GetAttributes() const noexcept
    {
        return attributes;
    }

private:
    friend class CIncrementalMemDataObject;
    friend class CIncrementalRewrite;
    friend class TTypedValueBlock<CIncrementalDataBuffer>;

    // Every write stores into fresh storage.
    static constexpr bool kReusesStorage = false;
    void ReleaseObject() noexcept;
    // Makes the value an Object holding snapshot: how a difference wraps a nested difference.
    void AdoptObject(std::unique_ptr<CIncrementalMemDataObject> snapshot) noexcept;

    std::unique_ptr<CIncrementalMemDataObject> nested;
    const Containers::IConstNamedAttributes* attributes;
};

} // namespace Mirren::Serialization
