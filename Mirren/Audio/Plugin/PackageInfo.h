// The names of maker, product and component from which a plug-in's folders and its shared
// configuration are named.
#pragma once

#include "Mirren/Core/CharString.h"

namespace Mirren::Audio::Plugin
{

// The maker's name wherever a package names none.
inline constexpr const char* kDefaultMakerName = "Halvern Audio";

// Texts are UTF-8 and never null; valid as long as the object lives. Any thread may read.
class IPackageInfo
{
public:
    [[nodiscard]] virtual const char* GetMakerName() const = 0;
    // The product's display name.
    [[nodiscard]] virtual const char* GetProductName() const = 0;
    // The component inside the product; "" for the product itself.
    [[nodiscard]] virtual const char* GetComponentName() const = 0;
    virtual ~IPackageInfo() {}
};

// A package info holding its own copies of the three names.
class CPackageInfo : public virtual IPackageInfo
{
public:
    // Null texts read as "".
    CPackageInfo(const char* makerName, const char* productName, const char* componentName);

    [[nodiscard]] const char* GetMakerName() const override { return makerName.c_str(); }
    [[nodiscard]] const char* GetProductName() const override { return productName.c_str(); }
    [[nodiscard]] const char* GetComponentName() const override { return componentName.c_str(); }

    // Replaces the three names with other's.
    void CopyFrom(const IPackageInfo& other);

private:
    Core::CCharString makerName;
    Core::CCharString productName;
    Core::CCharString componentName;
};

} // namespace Mirren::Audio::Plugin
