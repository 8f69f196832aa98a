// The plug-in's input parameters and strings, and the metadata of its output parameters, as one
// object entry each of the plug-in state: "count" and one value per item, each after its ".meta"
// record. Short-lived: the state writer or reader builds one around a collection and drops it.
#pragma once

#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureValueFactory.h"
#include "Mirren/Serialization/Serialize.h"

#include <string>
#include <vector>

namespace Mirren::DataModel
{
class IDataModelPersistencyPolicy;
}

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
class IConstStringInfo;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Audio::Plugin
{

using InputParamValues =
    Containers::IVector<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>>;
using OutputParamValues = Containers::IConstVector<
    DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>>;
using InputStringFactories = Containers::IVector<
    DataModel::TICaptureObjectFactory<const char*, DataModel::Objects::IConstStringInfo>>;

// The plug-in state's entry that holds the input parameters (CInputParamsSerializer).
inline constexpr char kInputParamsEntry[] = "inputParams";

// Where the value of input parameter index lies in the plug-in state: the names of its entry
// and of the entry around it, outermost first.
[[nodiscard]] std::vector<std::string> GetInputParamEntryPath(int index);

// The collection and the policy are borrowed; a null policy lets every value travel.
//
// Entries "count" and "p0", "p1", ... (Double). Reading sets each value through its own setter
// (clamped to its range); an entry that is missing gives the description's default in a complete
// stream and leaves the value in an incremental one. The stored count sizes nothing: the
// collection's own count decides which items are read. The reader's result is false when
// "count" is missing from a complete stream, the values having been read all the same.
class CInputParamsSerializer final : public virtual Serialization::ISerializable
{
public:
    CInputParamsSerializer(InputParamValues& params,
                           const DataModel::IDataModelPersistencyPolicy* policy) noexcept
        : params(params), policy(policy)
    {
    }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    InputParamValues& params;
    const DataModel::IDataModelPersistencyPolicy* const policy;
};

// Only the ".meta" records of "p0", "p1", ...: output values are the core's to produce, but
// their metadata (what a user changed of them) belongs to the state. Both operations return
// true.
class COutputParamsMetadataSerializer final : public virtual Serialization::ISerializable
{
public:
    COutputParamsMetadataSerializer(const OutputParamValues& params,
                                    const DataModel::IDataModelPersistencyPolicy* policy) noexcept
        : params(params), policy(policy)
    {
    }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    const OutputParamValues& params;
    const DataModel::IDataModelPersistencyPolicy* const policy;
};

// Entries "count" and "s0", "s1", ... (String); read as the parameters are.
class CInputStringsSerializer final : public virtual Serialization::ISerialize
{
public:
    CInputStringsSerializer(const InputStringFactories& strings,
                            const DataModel::IDataModelPersistencyPolicy* policy) noexcept
        : strings(strings), policy(policy)
    {
    }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;

private:
    const InputStringFactories& strings;
    const DataModel::IDataModelPersistencyPolicy* const policy;
};

class CInputStringsDeSerializer final : public virtual Serialization::IDeSerialize
{
public:
    CInputStringsDeSerializer(InputStringFactories& strings,
                              const DataModel::IDataModelPersistencyPolicy* policy) noexcept
        : strings(strings), policy(policy)
    {
    }

    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    InputStringFactories& strings;
    const DataModel::IDataModelPersistencyPolicy* const policy;
};

} // namespace Mirren::Audio::Plugin
