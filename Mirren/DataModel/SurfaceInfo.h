// Descriptions of surfaces: a surface gives a value z for two inputs x and y, each axis described
// like a parameter, and starts from a default surface.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Math/BinaryFunction.h"

#include <memory>

namespace Mirren::DataModel::Objects
{

class IConstSurfaceInfo : public virtual IConstObjectInfo
{
public:
    [[nodiscard]] virtual const IConstParamInfo& GetXInfo() const = 0;
    [[nodiscard]] virtual const IConstParamInfo& GetYInfo() const = 0;
    // The value axis.
    [[nodiscard]] virtual const IConstParamInfo& GetZInfo() const = 0;
    // The explicit default surface when one is set, otherwise a constant surface at the z axis's
    // default. The reference stays valid until the description or one of its axes changes.
    [[nodiscard]] virtual const Math::IBinaryFunction& GetDefault() const = 0;
    virtual ~IConstSurfaceInfo() {}
};

class ISurfaceInfo : public virtual IConstSurfaceInfo, public virtual IObjectInfo
{
public:
    using IObjectInfo::CopyFrom;

    // Copies the given description into the axis; the axis's change is announced by this
    // description's event.
    virtual void SetXInfo(const IConstParamInfo& xInfo) = 0;
    virtual void SetYInfo(const IConstParamInfo& yInfo) = 0;
    virtual void SetZInfo(const IConstParamInfo& zInfo) = 0;
    // Stores a clone of the surface as the explicit default; notifies.
    virtual void SetDefault(const Math::IBinaryFunction& defaultSurface) = 0;
    // The object part, the three axes, and a clone of the other's GetDefault() as explicit
    // default (so a copy always has one); notifies once. other must not be null.
    virtual void CopyFrom(const IConstSurfaceInfo* other) = 0;
    virtual ~ISurfaceInfo() {}
};

// Any change of an axis drops the constant default surface (the next GetDefault rebuilds it from
// the axes as they are then) and fires this description's event.
class CSurfaceInfo : public CObjectInfo,
                     public virtual ISurfaceInfo,
                     public virtual IConstSurfaceInfo
{
public:
    // Three real axes with minimum, maximum and default 0 and no texts; no explicit default.
    explicit CSurfaceInfo(const char* name = nullptr, const char* comment = nullptr);
    // Name, comment, cloned metadata, the three axes and a clone of the other's explicit default.
    CSurfaceInfo(const CSurfaceInfo& other);
    CSurfaceInfo& operator=(const CSurfaceInfo& other);
    ~CSurfaceInfo() override;

    using CObjectInfo::CopyFrom;

    [[nodiscard]] const IConstParamInfo& GetXInfo() const override { return xInfo; }
    [[nodiscard]] const IConstParamInfo& GetYInfo() const override { return yInfo; }
    [[nodiscard]] const IConstParamInfo& GetZInfo() const override { return zInfo; }
    [[nodiscard]] const Math::IBinaryFunction& GetDefault() const override;
    // The axes themselves, for a reader that keeps objects over them (a skin's text sub-objects
    // of an axis); their changes are announced by this description's event.
    [[nodiscard]] CParamInfo& GetWritableXInfo() noexcept { return xInfo; }
    [[nodiscard]] CParamInfo& GetWritableYInfo() noexcept { return yInfo; }
    [[nodiscard]] CParamInfo& GetWritableZInfo() noexcept { return zInfo; }

    void SetXInfo(const IConstParamInfo& newXInfo) override;
    void SetYInfo(const IConstParamInfo& newYInfo) override;
    void SetZInfo(const IConstParamInfo& newZInfo) override;
    void SetDefault(const Math::IBinaryFunction& defaultSurface) override;
    void CopyFrom(const IConstSurfaceInfo* other) override;

private:
    void AttachAxisListener();
    void DetachAxisListener();
    void OnAxisChanged();

    CParamInfo xInfo;
    CParamInfo yInfo;
    CParamInfo zInfo;
    Core::TCommand<CSurfaceInfo> axisListener;
    std::unique_ptr<Math::IBinaryFunction> explicitDefault;
    // Built by the constant GetDefault on first use, dropped when an axis or the default changes.
    mutable std::unique_ptr<Math::IBinaryFunction> constantDefault;
};

} // namespace Mirren::DataModel::Objects
