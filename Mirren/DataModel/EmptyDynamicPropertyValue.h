// The custom-property value that holds nothing: the default of every custom-property description
// that was not given one.
#pragma once

#include "Mirren/DataModel/DynamicPropertyValue.h"

namespace Mirren::DataModel::Objects
{

// Stateless: writes and reads no entry, and equals every other empty value.
class CEmptyDynamicPropertyValue : public virtual IDynamicPropertyValue
{
public:
    // Stored data names the class by the id, so it never changes; the lower-case letters are
    // part of it.
    static constexpr const char* kClassId = "{161949FE-1A10-44e5-80F6-0B946CA65F5B}";

    // Itself for its own class id (exact match), null for every other id and for null.
    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;

    // The class id.
    [[nodiscard]] const char* GetTypeId() const override;
    // Nothing to write or read: both succeed without touching the stream.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    [[nodiscard]] IDynamicPropertyValue* Clone() const override;
    // True when other answers the empty value's class id.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override;
};

} // namespace Mirren::DataModel::Objects
