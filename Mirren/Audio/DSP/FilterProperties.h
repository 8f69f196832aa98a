// The input values of a filter as one set: the value of every input parameter, string, curve,
// surface and custom property, each with a dirty flag that tells which changed since the flags
// were last cleared.
#pragma once

#include "Mirren/Audio/DSP/DynamicParamsValues.h"
#include "Mirren/Audio/DSP/SharedValuesVector.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"

namespace Mirren::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Mirren::Math

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Audio::DSP
{

// The five kinds of input, numbered the same way for dirty flags, variation lists and
// description collections.
inline constexpr int kInputKindParams = 0;
inline constexpr int kInputKindStrings = 1;
inline constexpr int kInputKindCurves = 2;
inline constexpr int kInputKindSurfaces = 3;
inline constexpr int kInputKindCustomProperties = 4;
inline constexpr int kInputKindsCount = 5;

using SharedText = Core::IRefCountItem<const char*>;
using SharedCurve = Core::IRefCountItem<const Math::IFunction&>;
using SharedSurface = Core::IRefCountItem<const Math::IBinaryFunction&>;
using SharedCustomProperty = Core::IRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>;

using IDirtyFlags = Containers::IVector<Core::IDirty>;
using IConstDirtyFlags = Containers::IConstVector<Core::IDirty>;

// The input descriptions of a filter, one collection per kind.
struct CFilterInputsInfo
{
    const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& params;
    const Containers::IConstVector<DataModel::Objects::IConstStringInfo>& strings;
    const Containers::IConstVector<DataModel::Objects::IConstCurveInfo>& curves;
    const Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo>& surfaces;
    const Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo>& customProperties;
};

// The input descriptions of anything that declares them as a filter does.
template<class Filter>
[[nodiscard]] CFilterInputsInfo GetFilterInputsInfo(const Filter& filter)
{
    return {filter.GetInputParamsInfo(), filter.GetInputStringsInfo(), filter.GetInputCurvesInfo(),
            filter.GetInputSurfacesInfo(), filter.GetInputCustomPropertiesInfo()};
}

// Entry i of a kind's values and flag i of that kind describe the same input. A shared entry
// may be empty (null) after ReleaseValues.
class IConstFilterProperties
{
public:
    [[nodiscard]] virtual const Containers::IConstValueVector<double>& GetParamsValues() const = 0;
    [[nodiscard]] virtual const Containers::IConstValueVector<SharedText*>& GetStringsValues()
        const = 0;
    [[nodiscard]] virtual const Containers::IConstValueVector<SharedCurve*>& GetCurvesValues()
        const = 0;
    [[nodiscard]] virtual const Containers::IConstValueVector<SharedSurface*>& GetSurfacesValues()
        const = 0;
    [[nodiscard]] virtual const Containers::IConstValueVector<SharedCustomProperty*>&
    GetCustomPropertiesValues() const = 0;
    // kind is one of the kInputKind constants.
    [[nodiscard]] virtual const IConstDirtyFlags& GetDirty(int kind) const = 0;
    virtual ~IConstFilterProperties() {}
};

class IFilterProperties : public virtual IConstFilterProperties
{
public:
    using IConstFilterProperties::GetParamsValues;
    using IConstFilterProperties::GetStringsValues;
    using IConstFilterProperties::GetCurvesValues;
    using IConstFilterProperties::GetSurfacesValues;
    using IConstFilterProperties::GetCustomPropertiesValues;
    using IConstFilterProperties::GetDirty;

    [[nodiscard]] virtual IValueVector<double>& GetParamsValues() = 0;
    [[nodiscard]] virtual IValueVector<SharedText*>& GetStringsValues() = 0;
    [[nodiscard]] virtual IValueVector<SharedCurve*>& GetCurvesValues() = 0;
    [[nodiscard]] virtual IValueVector<SharedSurface*>& GetSurfacesValues() = 0;
    [[nodiscard]] virtual IValueVector<SharedCustomProperty*>& GetCustomPropertiesValues() = 0;
    [[nodiscard]] virtual IDirtyFlags& GetDirty(int kind) = 0;
    virtual ~IFilterProperties() {}
};

// Sized when its filter is initialised; entries are then overwritten in place, never
// re-created. Not locked: one thread at a time; values reach another thread as shared items
// copied under the owner's lock.
class CFilterProperties : public virtual IFilterProperties
{
public:
    CFilterProperties() = default;
    // Values (shared items shared, not cloned) and flags.
    CFilterProperties(const CFilterProperties& other) = default;
    CFilterProperties& operator=(const CFilterProperties& other) = default;
    ~CFilterProperties() override = default;

    [[nodiscard]] const Containers::IConstValueVector<double>& GetParamsValues() const override
    {
        return params;
    }
    [[nodiscard]] const Containers::IConstValueVector<SharedText*>& GetStringsValues()
        const override
    {
        return strings;
    }
    [[nodiscard]] const Containers::IConstValueVector<SharedCurve*>& GetCurvesValues()
        const override
    {
        return curves;
    }
    [[nodiscard]] const Containers::IConstValueVector<SharedSurface*>& GetSurfacesValues()
        const override
    {
        return surfaces;
    }
    [[nodiscard]] const Containers::IConstValueVector<SharedCustomProperty*>&
    GetCustomPropertiesValues() const override
    {
        return customProperties;
    }
    [[nodiscard]] const IConstDirtyFlags& GetDirty(int kind) const override;

    [[nodiscard]] CDynamicParamsValues& GetParamsValues() override { return params; }
    [[nodiscard]] TSharedValuesVector<const char*>& GetStringsValues() override { return strings; }
    [[nodiscard]] TSharedValuesVector<const Math::IFunction&>& GetCurvesValues() override
    {
        return curves;
    }
    [[nodiscard]] TSharedValuesVector<const Math::IBinaryFunction&>& GetSurfacesValues() override
    {
        return surfaces;
    }
    [[nodiscard]] TSharedValuesVector<const DataModel::Objects::IDynamicPropertyValue&>&
    GetCustomPropertiesValues() override
    {
        return customProperties;
    }
    [[nodiscard]] IDirtyFlags& GetDirty(int kind) override;

    // Not RT. One entry per input description of each kind, keeping existing entries; added
    // parameters read 0, added shared entries are empty, added flags are clear.
    void ResizeFor(const CFilterInputsInfo& inputs);
    template<class Filter>
    void ResizeFor(const Filter& filter)
    {
        ResizeFor(GetFilterInputsInfo(filter));
    }
    // Not RT. Resizes as ResizeFor, then gives every entry the default of its description (a
    // new shared copy for texts, curves, surfaces and custom properties) and marks it dirty.
    void InitializeFrom(const CFilterInputsInfo& inputs);
    template<class Filter>
    void InitializeFrom(const Filter& filter)
    {
        InitializeFrom(GetFilterInputsInfo(filter));
    }

    // One kind's entry count (kind as in GetDirty), keeping existing entries; added parameters
    // read 0, added shared entries are empty, added flags are clear. RT when the count stays
    // within what the kind held before and allowShrink is false: no memory changes hands.
    void SetKindCount(int kind, int count, bool allowShrink);

    // RT when the items' counts are atomic: releases every shared item (parameters, counts and
    // flags stay).
    void ReleaseValues() noexcept;
    // RT.
    void ClearDirty() noexcept;
    // RT: takes every flagged entry of source that this set also has (shared items shared),
    // flagging it here too; the source's flags stay. True when at least one entry was taken.
    bool CopyChangedFrom(const IConstFilterProperties& source) noexcept;

private:
    using CDirtyFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;

    CDynamicParamsValues params;
    TSharedValuesVector<const char*> strings;
    TSharedValuesVector<const Math::IFunction&> curves;
    TSharedValuesVector<const Math::IBinaryFunction&> surfaces;
    TSharedValuesVector<const DataModel::Objects::IDynamicPropertyValue&> customProperties;
    CDirtyFlags dirty[kInputKindsCount];
};

// RT: whether any flag of any kind is set.
[[nodiscard]] bool HasChanges(const IConstFilterProperties& properties) noexcept;
// RT: whether any flag of one kind is set.
[[nodiscard]] bool HasChanges(const IConstFilterProperties& properties, int kind) noexcept;

} // namespace Mirren::Audio::DSP
