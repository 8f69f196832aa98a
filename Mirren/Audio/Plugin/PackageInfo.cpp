// Package names, copied so that they outlive whoever described the package.
#include "Mirren/Audio/Plugin/PackageInfo.h"

namespace Mirren::Audio::Plugin
{

CPackageInfo::CPackageInfo(const char* makerName, const char* productName,
                           const char* componentName)
    : makerName(makerName), productName(productName), componentName(componentName)
{
}

void CPackageInfo::CopyFrom(const IPackageInfo& other)
{
    // Copies first: other may be this object.
    Core::CCharString maker(other.GetMakerName());
    Core::CCharString product(other.GetProductName());
    Core::CCharString component(other.GetComponentName());
    makerName = std::move(maker);
    productName = std::move(product);
    componentName = std::move(component);
}

} // namespace Mirren::Audio::Plugin
