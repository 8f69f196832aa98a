// The content of an objects group as the entries of one nested object: each member under its
// name, with its metadata.
#pragma once

#include "Mirren/Serialization/Serialize.h"

namespace Mirren::DataModel
{

class IConstObjectsGroup;
class IObjectsGroup;
class IDataModelPersistencyPolicy;

// Writes the members of group with WriteObjects. The group and the policy (null: save
// everything) are borrowed and must outlive the serializer.
class CObjectsGroupContentSerializer final : public virtual Serialization::ISerialize
{
public:
    CObjectsGroupContentSerializer(const IConstObjectsGroup* group,
                                   const IDataModelPersistencyPolicy* policy) noexcept
        : group(group), policy(policy)
    {
    }

    // WriteObjects' result; true for a null group.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;

private:
    const IConstObjectsGroup* const group;
    const IDataModelPersistencyPolicy* const policy;
};

// Reads the members of group with ReadObjects and remembers that it ran, so that the reader of
// the group's entry can tell a missing entry from a present one.
class CObjectsGroupContentDeSerializer final : public virtual Serialization::IDeSerialize
{
public:
    CObjectsGroupContentDeSerializer(IObjectsGroup* group,
                                     const IDataModelPersistencyPolicy* policy) noexcept
        : group(group), policy(policy)
    {
    }

    // Always true: a member that fails has been reset by its own reader, and the others are
    // read regardless.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // True once DeSerialize has been called.
    [[nodiscard]] bool WasInvoked() const noexcept { return wasInvoked; }

private:
    IObjectsGroup* const group;
    const IDataModelPersistencyPolicy* const policy;
    bool wasInvoked = false;
};

} // namespace Mirren::DataModel
