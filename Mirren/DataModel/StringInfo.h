// Descriptions of text values: the common part and the default text.
#pragma once

#include "Mirren/DataModel/ObjectInfo.h"

namespace Mirren::DataModel::Objects
{

class IConstStringInfo : public virtual IConstObjectInfo
{
public:
    // Never null: "" when no default is set.
    [[nodiscard]] virtual const char* GetDefault() const = 0;
    virtual ~IConstStringInfo() {}
};

class IStringInfo : public virtual IConstStringInfo, public virtual IObjectInfo
{
public:
    using IObjectInfo::CopyFrom;

    // The text is copied; null unsets it. Notifies on every call, also when the text is the same.
    virtual void SetDefault(const char* defaultText) = 0;
    // The object part and the default text; notifies once. other must not be null.
    virtual void CopyFrom(const IConstStringInfo* other) = 0;
    virtual ~IStringInfo() {}
};

class CStringInfo : public CObjectInfo, public virtual IStringInfo, public virtual IConstStringInfo
{
public:
    // Texts are copied (null stays unset); metadata, when not null, is cloned and the clone owned.
    explicit CStringInfo(const char* name = nullptr, const char* comment = nullptr,
                         const char* defaultText = nullptr,
                         const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    CStringInfo(const CStringInfo& other);
    // other must not be null.
    explicit CStringInfo(const IConstStringInfo* other);
    CStringInfo& operator=(const CStringInfo& other);
    ~CStringInfo() override;

    using CObjectInfo::CopyFrom;

    [[nodiscard]] const char* GetDefault() const override { return defaultText.c_str(); }

    void SetDefault(const char* newDefault) override;
    void CopyFrom(const IConstStringInfo* other) override;

private:
    Core::CCharString defaultText;
};

} // namespace Mirren::DataModel::Objects
