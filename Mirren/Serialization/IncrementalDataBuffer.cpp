// The value of an undo snapshot: the typed payload of the shared block, the nested snapshot of
// an Object value, and the whole-value equality through which a new snapshot finds the values
// it can share.
#include "Mirren/Serialization/IncrementalDataBuffer.h"

#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/Serialize.h"

#include <cstring>

namespace Mirren::Serialization
{

CIncrementalDataBuffer::CIncrementalDataBuffer(uint64_t size,
                                               const Containers::IConstNamedAttributes* attributes)
    : attributes(attributes)
{
    PrepareBlock(DataBufferType::None, size);
    if (size > 0)
        std::memset(block.get(), 0, size);
}

CIncrementalDataBuffer::~CIncrementalDataBuffer() = default;

void CIncrementalDataBuffer::ReleaseObject() noexcept
{
    nested.reset();
}

void CIncrementalDataBuffer::AdoptObject(
    std::unique_ptr<CIncrementalMemDataObject> snapshot) noexcept
{
    PrepareBlock(DataBufferType::Object, 0);
    nested = std::move(snapshot);
}

bool CIncrementalDataBuffer::ReadObject(IDeSerialize& object)
{
    if (nested == nullptr)
        return false;
    return object.DeSerialize(*nested);
}

bool CIncrementalDataBuffer::WriteObject(const ISerialize& object,
                                         const CIncrementalDataBuffer* reference, bool& isUnchanged)
{
    CIncrementalMemDataObject* referenceSnapshot =
        reference == nullptr ? nullptr : reference->nested.get();
    auto snapshot =
        std::make_unique<CIncrementalMemDataObject>(referenceSnapshot, false, attributes);
    const bool isWritten = object.Serialize(*snapshot);
    isUnchanged = snapshot->IsUnchanged();
    // A nested snapshot is written once: it lets go of its reference now, because that
    // reference lives in another snapshot's value and may be freed before this one.
    snapshot->SetReference(nullptr);
    AdoptObject(std::move(snapshot));
    return isWritten;
}

bool CIncrementalDataBuffer::Equals(const CIncrementalDataBuffer& other) const noexcept
{
    if (type == DataBufferType::Object || other.type == DataBufferType::Object)
        return this == &other;
    if (type != other.type || size != other.size)
        return false;
    return size == 0 || std::memcmp(block.get(), other.block.get(), size) == 0;
}

} // namespace Mirren::Serialization
