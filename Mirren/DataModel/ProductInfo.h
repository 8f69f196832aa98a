// The product record of a plug-in or package (vendor, product name, version, copyright and
// description) that about boxes and hosts show.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ObjectInfo.h"

#include <optional>

namespace Mirren::DataModel::Objects
{

// The record read-only. Its description is the comment of the record (GetComment). Every text
// belongs to the record and stays valid until the record changes or is destroyed.
class IConstProductInfo : public virtual IConstObjectInfo
{
public:
    // Never null: "" when no vendor is known.
    [[nodiscard]] virtual const char* GetVendor() const = 0;
    // The product's own name when it has one, else the record's name (GetName); never null.
    [[nodiscard]] virtual const char* GetProductName() const = 0;
    // Null when the record has no version.
    [[nodiscard]] virtual const char* GetVersion() const = 0;
    // Null when the record has no copyright.
    [[nodiscard]] virtual const char* GetCopyright() const = 0;
    virtual ~IConstProductInfo() {}
};

// A plain product record: a description (name, comment as the product's description, metadata,
// changed event) with the product's texts. A value object, copied rather than shared; not
// synchronised.
class CProductInfo : public CObjectInfo, public virtual IConstProductInfo
{
public:
    // Every text is copied. A null vendor reads as ""; a null version or copyright stays null.
    // No metadata, and no product name of its own, so the product name is the name.
    CProductInfo(const char* vendor, const char* name, const char* version, const char* copyright,
                 const char* description);
    // Copies everything other answers, its product name included (so a copy whose name is later
    // changed keeps the product name it was given). The changed event starts without listeners.
    explicit CProductInfo(const IConstProductInfo& other);
    CProductInfo(const CProductInfo& other);
    CProductInfo& operator=(const CProductInfo& other);
    ~CProductInfo() override;

    [[nodiscard]] const char* GetVendor() const override;
    [[nodiscard]] const char* GetProductName() const override;
    [[nodiscard]] const char* GetVersion() const override;
    [[nodiscard]] const char* GetCopyright() const override;

    // Takes name, comment, a clone of the metadata and the product texts of other (its product
    // name as GetProductName answers it), then notifies the changed event once, when the record
    // is complete. Copying the record onto itself changes nothing and notifies nothing.
    void CopyFrom(const IConstProductInfo& other);
    using CObjectInfo::CopyFrom;

private:
    void StoreProductPart(const IConstProductInfo& other);

    Core::CCharString vendor;
    std::optional<Core::CCharString> version;
    std::optional<Core::CCharString> copyright;
    // Empty when the product is known by the record's name.
    Core::CCharString productName;
};

} // namespace Mirren::DataModel::Objects
