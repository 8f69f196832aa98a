// An objects group as one value of a stream: the entry the caller chose holds a nested object
// with every member of the group.
#pragma once

#include "Mirren/Serialization/ValueSerialize.h"

namespace Mirren::DataModel
{

class IConstObjectsGroup;
class IObjectsGroup;
class IDataModelPersistencyPolicy;

// The group and the policy (null: save and load everything) are borrowed and must outlive the
// serializer.
class CObjectsGroupContentValueSerializer : public virtual Serialization::IValueSerialize
{
public:
    CObjectsGroupContentValueSerializer(const IConstObjectsGroup* group,
                                        const IDataModelPersistencyPolicy* policy) noexcept
        : constGroup(group), policy(policy)
    {
    }

    // The holder's result of writing the group's content as an object.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataHolder& holder) const override;

protected:
    [[nodiscard]] const IDataModelPersistencyPolicy* GetPolicy() const noexcept { return policy; }

private:
    const IConstObjectsGroup* const constGroup;
    const IDataModelPersistencyPolicy* const policy;
};

class CObjectsGroupContentValueDeSerializer final : public CObjectsGroupContentValueSerializer,
                                                    public virtual Serialization::IValueSerializable
{
public:
    CObjectsGroupContentValueDeSerializer(IObjectsGroup* group,
                                          const IDataModelPersistencyPolicy* policy) noexcept;

    // Reads the members from the entry's object. When the entry is missing or holds no object,
    // the members are read from an empty stream with the holder's incremental flag and
    // attributes: in a complete stream they return to their defaults, in an incremental one
    // they keep their values. The holder's result of reading the object.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataHolder& holder) override;

private:
    IObjectsGroup* const group;
};

} // namespace Mirren::DataModel
