// Descriptions of custom properties: the common part and the default value, an object that the
// description owns and hands out for copying.
#pragma once

#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/ObjectInfo.h"

#include <memory>

namespace Mirren::DataModel::Objects
{

class IConstCustomPropertyInfo : public virtual IConstObjectInfo
{
public:
    // Valid until the default is replaced or the description destroyed.
    [[nodiscard]] virtual const IDynamicPropertyValue& GetDefault() const = 0;
    virtual ~IConstCustomPropertyInfo() {}
};

// Changed through its own members only: there is no writable custom-property interface.
class CCustomPropertyInfo : public CObjectInfo, public virtual IConstCustomPropertyInfo
{
public:
    // Texts are copied, metadata cloned; the default is the empty value.
    explicit CCustomPropertyInfo(const char* name = nullptr, const char* comment = nullptr,
                                 const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    // Name, comment, a clone of the metadata and a clone of the other's default.
    CCustomPropertyInfo(const CCustomPropertyInfo& other);
    explicit CCustomPropertyInfo(const IConstCustomPropertyInfo& other);
    CCustomPropertyInfo& operator=(const CCustomPropertyInfo& other);
    ~CCustomPropertyInfo() override;

    using CObjectInfo::CopyFrom;

    [[nodiscard]] const IDynamicPropertyValue& GetDefault() const override { return *defaultValue; }

    // Stores a clone of the value as the default; notifies.
    void SetDefault(const IDynamicPropertyValue& newDefault);
    // The object part and a clone of the other's default; notifies once.
    void CopyFrom(const IConstCustomPropertyInfo& other);

private:
    std::unique_ptr<IDynamicPropertyValue> defaultValue;
};

} // namespace Mirren::DataModel::Objects
