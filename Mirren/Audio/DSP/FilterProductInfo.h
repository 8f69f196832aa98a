// How a filter names itself: vendor, name, version, copyright, description, a category code
// that the plug-in core turns into the host's plug-in category, and an optional product name.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ProductInfo.h"

namespace Mirren::Audio::DSP
{

class IConstFilterProductInfo : public virtual DataModel::Objects::IConstProductInfo
{
public:
    // The kind the host is told: 1 instrument, 2 and 12 generator, 3 analyzer, 4 dynamics, 5 EQ,
    // 6 filter, 7 distortion, 8 delay, 9 reverb, 10 modulation, any other a plain effect (the
    // VST3 adapter's GetSubCategories). Built-in effects use 13.
    [[nodiscard]] virtual int GetCategory() const = 0;
    virtual ~IConstFilterProductInfo() {}
};

// The name is the object name, the description its comment. Every text reads as "" when empty,
// never null. The setters notify the changed event (the object info's) only on a change.
// Built-in filters keep one in a function-local static; not synchronised otherwise.
class CFilterProductInfo : public DataModel::CObjectInfo, public virtual IConstFilterProductInfo
{
public:
    // Null texts give empty fields; no metadata.
    CFilterProductInfo(const char* vendor, const char* name, const char* version,
                       const char* copyright, const char* description, int category,
                       const char* productName = nullptr);
    // Empty fields and category 0, then CopyFrom (source may be null).
    explicit CFilterProductInfo(const IConstFilterProductInfo* source);
    explicit CFilterProductInfo(const DataModel::Objects::IConstProductInfo* source);
    CFilterProductInfo(const CFilterProductInfo& other);
    CFilterProductInfo& operator=(const CFilterProductInfo& other);
    ~CFilterProductInfo() override = default;

    [[nodiscard]] const char* GetVendor() const override { return vendor.c_str(); }
    // The product name when one is set, else the object name.
    [[nodiscard]] const char* GetProductName() const override;
    [[nodiscard]] const char* GetVersion() const override { return version.c_str(); }
    [[nodiscard]] const char* GetCopyright() const override { return copyright.c_str(); }
    [[nodiscard]] int GetCategory() const override { return category; }

    void SetVendor(const char* text);
    void SetVersion(const char* text);
    void SetCopyright(const char* text);
    void SetCategory(int newCategory);

    // Takes the object part (name, comment, metadata) without notifying, then copyright,
    // vendor, product name (as the source's GetProductName answers it, so a source known by its
    // name gives a product name that survives a later rename), version and category, notifying
    // after each one that changed; then notifies once more in every case. A null source reads
    // as empty texts and category 0.
    void CopyFrom(const IConstFilterProductInfo* source);
    // As above; a record that is not a filter's has category 0.
    void CopyFrom(const DataModel::Objects::IConstProductInfo* source);
    using CObjectInfo::CopyFrom;

private:
    void CopyFields(const DataModel::Objects::IConstProductInfo* source, int sourceCategory);
    // Stores text (null as "") when it differs; true when it did.
    [[nodiscard]] static bool StoreIfDifferent(Core::CCharString& field, const char* text);
    void SetField(Core::CCharString& field, const char* text);

    Core::CCharString vendor;
    Core::CCharString productName;
    Core::CCharString version;
    Core::CCharString copyright;
    int category = 0;
};

} // namespace Mirren::Audio::DSP
