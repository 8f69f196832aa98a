// What a model value of each kind holds and when a new value counts as a change, looked up from
// the read-only interface of its description.
#pragma once

#include "Mirren/DataModel/CaptureEquals.h"

namespace Mirren::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Mirren::Math

namespace Mirren::DataModel
{

namespace Objects
{
class IConstParamInfo;
class CParamInfo;
class IConstStringInfo;
class CStringInfo;
class IConstCurveInfo;
class CCurveInfo;
class IConstSurfaceInfo;
class CSurfaceInfo;
class IConstCustomPropertyInfo;
class CCustomPropertyInfo;
} // namespace Objects

// For the kind described by IConstInfo: Value, the type through which the value is read and set;
// Equals, its equality policy; CreateDefaultInfo, the description a new value starts with.
template<typename IConstInfo>
struct TCaptureKind;

template<>
struct TCaptureKind<Objects::IConstParamInfo>
{
    using Value = double;
    using Equals = Objects::ParamFloatEquals;
    // A real parameter with minimum, maximum and default 0, without texts.
    [[nodiscard]] static Objects::CParamInfo CreateDefaultInfo();
};

template<>
struct TCaptureKind<Objects::IConstStringInfo>
{
    using Value = const char*;
    using Equals = Objects::StringEquals;
    // No name, comment or default, so the default reads as "".
    [[nodiscard]] static Objects::CStringInfo CreateDefaultInfo();
};

template<>
struct TCaptureKind<Objects::IConstCurveInfo>
{
    using Value = const Math::IFunction&;
    using Equals = Objects::MathFunctionEquals;
    // An empty name and comment; the default curve is then the constant of the value axis.
    [[nodiscard]] static Objects::CCurveInfo CreateDefaultInfo();
};

template<>
struct TCaptureKind<Objects::IConstSurfaceInfo>
{
    using Value = const Math::IBinaryFunction&;
    using Equals = Objects::MathBinaryFunctionEquals;
    // An empty name and comment; the default surface is then the constant of the z axis.
    [[nodiscard]] static Objects::CSurfaceInfo CreateDefaultInfo();
};

template<>
struct TCaptureKind<Objects::IConstCustomPropertyInfo>
{
    using Value = const Objects::IDynamicPropertyValue&;
    using Equals = Objects::DynamicPropertyValueEquals;
    // An empty name and comment; the default is the empty property value.
    [[nodiscard]] static Objects::CCustomPropertyInfo CreateDefaultInfo();
};

} // namespace Mirren::DataModel
