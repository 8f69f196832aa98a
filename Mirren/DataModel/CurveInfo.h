// Descriptions of curves: a curve maps an input axis to a value axis, each described like a
// parameter, and starts from a default curve.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Math/Function.h"

#include <memory>

namespace Mirren::DataModel::Objects
{

class IConstCurveInfo : public virtual IConstObjectInfo
{
public:
    [[nodiscard]] virtual const IConstParamInfo& GetInputInfo() const = 0;
    [[nodiscard]] virtual const IConstParamInfo& GetValueInfo() const = 0;
    // The explicit default curve when one is set, otherwise a constant curve at the value axis's
    // default. The reference stays valid until the description or one of its axes changes.
    [[nodiscard]] virtual const Math::IFunction& GetDefault() const = 0;
    virtual ~IConstCurveInfo() {}
};

class ICurveInfo : public virtual IConstCurveInfo, public virtual IObjectInfo
{
public:
    using IObjectInfo::CopyFrom;

    // Copies the given description into the axis; the axis's change is announced by this
    // description's event.
    virtual void SetInputInfo(const IConstParamInfo& inputInfo) = 0;
    virtual void SetValueInfo(const IConstParamInfo& valueInfo) = 0;
    // Stores a clone of the curve as the explicit default; notifies.
    virtual void SetDefault(const Math::IFunction& defaultCurve) = 0;
    // The object part, both axes, and a clone of the other's GetDefault() as explicit default
    // (so a copy always has one); notifies once. other must not be null.
    virtual void CopyFrom(const IConstCurveInfo* other) = 0;
    virtual ~ICurveInfo() {}
};

// Any change of an axis drops the constant default curve (the next GetDefault rebuilds it from
// the axes as they are then) and fires this description's event.
class CCurveInfo : public CObjectInfo, public virtual ICurveInfo, public virtual IConstCurveInfo
{
public:
    // Both axes real, with minimum, maximum and default 0 and no texts; no explicit default.
    explicit CCurveInfo(const char* name = nullptr, const char* comment = nullptr);
    // The axes are copies of the given descriptions; a non-null default curve is cloned.
    CCurveInfo(const char* name, const char* comment, const IConstParamInfo& inputAxis,
               const IConstParamInfo& valueAxis, const Math::IFunction* defaultCurve);
    // Name, comment, cloned metadata, both axes and a clone of the other's explicit default.
    CCurveInfo(const CCurveInfo& other);
    CCurveInfo& operator=(const CCurveInfo& other);
    ~CCurveInfo() override;

    using CObjectInfo::CopyFrom;

    [[nodiscard]] const IConstParamInfo& GetInputInfo() const override { return inputInfo; }
    [[nodiscard]] const IConstParamInfo& GetValueInfo() const override { return valueInfo; }
    [[nodiscard]] const Math::IFunction& GetDefault() const override;
    // The axes themselves, for a reader that keeps objects over them (a skin's text sub-objects
    // of an axis); their changes are announced by this description's event.
    [[nodiscard]] CParamInfo& GetWritableInputInfo() noexcept { return inputInfo; }
    [[nodiscard]] CParamInfo& GetWritableValueInfo() noexcept { return valueInfo; }

    void SetInputInfo(const IConstParamInfo& newInputInfo) override;
    void SetValueInfo(const IConstParamInfo& newValueInfo) override;
    void SetDefault(const Math::IFunction& defaultCurve) override;
    void CopyFrom(const IConstCurveInfo* other) override;

private:
    void AttachAxisListener();
    void DetachAxisListener();
    void OnAxisChanged();

    CParamInfo inputInfo;
    CParamInfo valueInfo;
    Core::TCommand<CCurveInfo> axisListener;
    std::unique_ptr<Math::IFunction> explicitDefault;
    // Built by the constant GetDefault on first use, dropped when an axis or the default changes.
    mutable std::unique_ptr<Math::IFunction> constantDefault;
};

} // namespace Mirren::DataModel::Objects
