// The product record: texts that may be absent (version, copyright) are held as optional strings,
// so that "no version" and an empty version stay two different answers.
#include "Mirren/DataModel/ProductInfo.h"

namespace Mirren::DataModel::Objects
{
namespace
{

[[nodiscard]] std::optional<Core::CCharString> CopyOptionalText(const char* text)
{
    if (text == nullptr)
        return std::nullopt;
    return Core::CCharString(text);
}

[[nodiscard]] const char* GetOptionalText(const std::optional<Core::CCharString>& text)
{
    return text.has_value() ? text->c_str() : nullptr;
}

} // namespace

CProductInfo::CProductInfo(const char* vendor, const char* name, const char* version,
                           const char* copyright, const char* description)
    : CObjectInfo(name, description),
      vendor(vendor),
      version(CopyOptionalText(version)),
      copyright(CopyOptionalText(copyright))
{
}

CProductInfo::CProductInfo(const IConstProductInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other))
{
    StoreProductPart(other);
}

CProductInfo::CProductInfo(const CProductInfo& other)
    : CProductInfo(static_cast<const IConstProductInfo&>(other))
{
}

CProductInfo& CProductInfo::operator=(const CProductInfo& other)
{
    CopyFrom(other);
    return *this;
}

CProductInfo::~CProductInfo() = default;

const char* CProductInfo::GetVendor() const
{
    return vendor.c_str();
}

const char* CProductInfo::GetProductName() const
{
    return productName.IsEmpty() ? GetName() : productName.c_str();
}

const char* CProductInfo::GetVersion() const
{
    return GetOptionalText(version);
}

const char* CProductInfo::GetCopyright() const
{
    return GetOptionalText(copyright);
}

void CProductInfo::CopyFrom(const IConstProductInfo& other)
{
    // A record copied onto itself would turn a product name taken from the name into a name of
    // its own; it already holds everything it would copy.
    if (&other == static_cast<const IConstProductInfo*>(this))
        return;
    StoreObjectPart(other);
    StoreProductPart(other);
    NotifyChanged();
}

void CProductInfo::StoreProductPart(const IConstProductInfo& other)
{
    vendor = other.GetVendor();
    productName = other.GetProductName();
    version = CopyOptionalText(other.GetVersion());
    copyright = CopyOptionalText(other.GetCopyright());
}

} // namespace Mirren::DataModel::Objects
