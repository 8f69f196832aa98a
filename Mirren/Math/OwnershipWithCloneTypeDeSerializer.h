// Reading a typed-value record into a member that may own its function or only refer to a shared
// one: the member ends up owning what was read, and an object it does not own is never changed.
#pragma once

#include "Mirren/Core/Ownership.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/RuntimeDeSerializer.h"
#include "Mirren/Serialization/TypeDeSerializerTester.h"

#include <memory>

namespace Mirren::Math
{

// T is IConstant, IFunction or IBinaryFunction. Handed to ReadObject with the member's entry name.
template<class T>
class TOwnershipWithCloneTypeDeSerializer : public virtual Serialization::IDeSerialize
{
public:
    // member is borrowed and must outlive the reader.
    explicit TOwnershipWithCloneTypeDeSerializer(
        Core::TOwnershipWithClone<const T>& member) noexcept
        : member(member)
    {
    }

    // On success the member owns the object read (its own object read in place, a clone of a
    // borrowed one read in place, or a new object of the record's class) and the result is true.
    // A record that says null is refused, since the functions that hold members need one to
    // evaluate. On failure the member is unchanged and the result is the stream's IsIncremental:
    // an incremental stream keeps the member, a complete one lets the caller put its default in.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        // The copy of a borrowed object to read in place; deleted unless the member takes it.
        std::unique_ptr<T> copy;
        T* slot = nullptr;
        if (member.IsOwned())
        {
            // The member's own object, so reading into it is the member's business.
            slot = const_cast<T*>(member.GetObject());
        }
        else if (ReadsInPlace(stream) && member.GetObject() != nullptr)
        {
            copy.reset(member->Clone());
            slot = copy.get();
        }
        Serialization::TRuntimeDeSerializer<T> reader(&slot);
        if (!reader.DeSerialize(stream) || slot == nullptr)
            return stream.IsIncremental();
        if (slot == copy.get())
            static_cast<void>(copy.release());
        member.Reset(slot, true);
        return true;
    }

private:
    // Whether the record will be read into the slot's object in place: an incremental record
    // without a class id carries only the changed entries of the object already there.
    [[nodiscard]] static bool ReadsInPlace(Serialization::IReadDataStream& stream)
    {
        Serialization::CTypeDeSerializerTester tester;
        static_cast<void>(tester.DeSerialize(stream));
        return tester.IsIncremental() && !tester.HasType();
    }

    Core::TOwnershipWithClone<const T>& member;
};

} // namespace Mirren::Math
