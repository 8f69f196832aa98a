// Filter product infos. A copy announces each changed field as it goes and then once more, so
// that a listener that only waits for the end of a copy always hears it, even when nothing
// changed.
#include "Mirren/Audio/DSP/FilterProductInfo.h"

namespace Mirren::Audio::DSP
{
namespace
{

// Returns the argument itself, not a copy, so the result lives only as long as the text passed in.
[[nodiscard]] const char* TextOrEmpty(const char* text)
{
    return text == nullptr ? "" : text;
}

} // namespace

CFilterProductInfo::CFilterProductInfo(const char* vendor, const char* name, const char* version,
                                       const char* copyright, const char* description,
                                       int category, const char* productName)
    : CObjectInfo(name, description),
      vendor(TextOrEmpty(vendor)),
      productName(TextOrEmpty(productName)),
      version(TextOrEmpty(version)),
      copyright(TextOrEmpty(copyright)),
      category(category)
{
}

CFilterProductInfo::CFilterProductInfo(const IConstFilterProductInfo* source)
{
    CopyFrom(source);
}

CFilterProductInfo::CFilterProductInfo(const DataModel::Objects::IConstProductInfo* source)
{
    CopyFrom(source);
}

// Takes the stored product name as it is, empty included, where assignment goes through CopyFrom
// and stores what GetProductName answers. With the name "Echo" and no product name, a copy built
// here still follows a later rename; an assigned one keeps "Echo".
CFilterProductInfo::CFilterProductInfo(const CFilterProductInfo& other)
    : CObjectInfo(other),
      vendor(other.vendor),
      productName(other.productName),
      version(other.version),
      copyright(other.copyright),
      category(other.category)
{
}

CFilterProductInfo& CFilterProductInfo::operator=(const CFilterProductInfo& other)
{
    // The cast selects the overload that carries the category over. Self-assignment ends at the
    // identity check in CopyFields.
    CopyFrom(static_cast<const IConstFilterProductInfo*>(&other));
    return *this;
}

const char* CFilterProductInfo::GetProductName() const
{
    // The fallback is chosen at each call, so a rename shows through for as long as the stored
    // field is empty.
    return productName.IsEmpty() ? GetName() : productName.c_str();
}

void CFilterProductInfo::SetVendor(const char* text)
{
    SetField(vendor, text);
}

void CFilterProductInfo::SetVersion(const char* text)
{
    SetField(version, text);
}

void CFilterProductInfo::SetCopyright(const char* text)
{
    SetField(copyright, text);
}

void CFilterProductInfo::SetCategory(int newCategory)
{
    if (newCategory == category)
        return;
    category = newCategory;
    NotifyChanged();
}

void CFilterProductInfo::CopyFrom(const IConstFilterProductInfo* source)
{
    // The category travels as a separate argument because CopyFields sees the source only as a
    // plain product record, which has none.
    CopyFields(source, source == nullptr ? 0 : source->GetCategory());
}

void CFilterProductInfo::CopyFrom(const DataModel::Objects::IConstProductInfo* source)
{
    // Finds the category of a filter record passed through its base type. A null source fails the
    // cast too and reaches CopyFields with category 0.
    if (const auto* filterSource = dynamic_cast<const IConstFilterProductInfo*>(source))
        CopyFrom(filterSource);
    else
        CopyFields(source, 0);
}

void CFilterProductInfo::CopyFields(const DataModel::Objects::IConstProductInfo* source,
                                    int sourceCategory)
{
    // A copy onto itself would turn a product name taken from the name into one of its own.
    if (source == static_cast<const DataModel::Objects::IConstProductInfo*>(this))
    {
        NotifyChanged();
        return;
    }
    static const DataModel::CObjectInfo kEmptyObjectInfo;
    const DataModel::IConstObjectInfo& objectPart =
        source == nullptr ? static_cast<const DataModel::IConstObjectInfo&>(kEmptyObjectInfo)
                          : *source;
    // The product name is read before the object part changes: the source may share it.
    const Core::CCharString sourceProductName(source == nullptr ? "" : source->GetProductName());
    StoreObjectPart(objectPart);
    if (StoreIfDifferent(copyright, source == nullptr ? nullptr : source->GetCopyright()))
        NotifyChanged();
    if (StoreIfDifferent(vendor, source == nullptr ? nullptr : source->GetVendor()))
        NotifyChanged();
    if (StoreIfDifferent(productName, sourceProductName.c_str()))
        NotifyChanged();
    if (StoreIfDifferent(version, source == nullptr ? nullptr : source->GetVersion()))
        NotifyChanged();
    if (sourceCategory != category)
    {
        category = sourceCategory;
        NotifyChanged();
    }
    // A copy that changes vendor and version thus notifies three times; one that changes only the
    // object name notifies once, here.
    NotifyChanged();
}

// The result lets the caller decide whether to notify.
bool CFilterProductInfo::StoreIfDifferent(Core::CCharString& field, const char* text)
{
    text = TextOrEmpty(text);
    if (field.Equals(text))
        return false;
    field = text;
    return true;
}

// Null clears the field, and clearing one that is already empty notifies nobody.
void CFilterProductInfo::SetField(Core::CCharString& field, const char* text)
{
    if (StoreIfDifferent(field, text))
        NotifyChanged();
}

} // namespace Mirren::Audio::DSP
