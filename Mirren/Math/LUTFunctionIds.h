// The class ids of the sampled curves, one per table type and curve kind. Stored data names the
// classes by these ids, so they never change; the letter case of each is part of it.
#pragma once

#include "Mirren/Core/LookupTable.h"

namespace Mirren::Math
{

// Each kind declares the primary template only: a table type without an id cannot be made into a
// creatable curve of that kind.
template<class Table>
struct TLUTFunctionClassId;
template<class Table>
struct TCircularLUTFunctionClassId;
template<class Table>
struct TDeprecatedCircularLUTFunctionClassId;

template<>
struct TLUTFunctionClassId<Core::TNearestLookupTable<float>>
{
    static constexpr const char* kId = "{231C870E-FE12-41c6-8C0D-922CA68AD4F4}";
};

template<>
struct TLUTFunctionClassId<Core::TLinearLookupTable<float>>
{
    static constexpr const char* kId = "{1AB22102-22F5-45b9-BDAF-54B85C61968F}";
};

template<>
struct TLUTFunctionClassId<Core::TSplineLookupTable<float>>
{
    static constexpr const char* kId = "{CBE364D9-829B-4dd4-91B0-69DE39D28923}";
};

template<>
struct TLUTFunctionClassId<Core::TNearestLookupTable<double>>
{
    static constexpr const char* kId = "{D568469B-FBD0-41d4-AAF7-B66CA0F5B62A}";
};

template<>
struct TLUTFunctionClassId<Core::TLinearLookupTable<double>>
{
    static constexpr const char* kId = "{0DC93898-2AE9-4dea-B435-A1E7D2862B8E}";
};

template<>
struct TLUTFunctionClassId<Core::TSplineLookupTable<double>>
{
    static constexpr const char* kId = "{629B2D7F-DC01-4b8f-807A-404F3C396155}";
};

template<>
struct TCircularLUTFunctionClassId<Core::TNearestLookupTable<float>>
{
    static constexpr const char* kId = "{C33C6CF6-09E7-47A3-BDEA-D6859969022E}";
};

template<>
struct TCircularLUTFunctionClassId<Core::TLinearLookupTable<float>>
{
    static constexpr const char* kId = "{1591F27D-516A-4D26-806D-BCAF5444EE31}";
};

template<>
struct TCircularLUTFunctionClassId<Core::TSplineLookupTable<float>>
{
    static constexpr const char* kId = "{AAC13163-0B6E-4a60-A1BE-257878A0B336}";
};

template<>
struct TCircularLUTFunctionClassId<Core::TSplineLookupTable<double>>
{
    static constexpr const char* kId = "{F659F5AF-E3E2-455d-82B7-F07A47473B31}";
};

template<>
struct TDeprecatedCircularLUTFunctionClassId<Core::TSplineLookupTable<float>>
{
    static constexpr const char* kId = "{C2D27847-1FD3-461e-9E92-922EAE3D07E2}";
};

} // namespace Mirren::Math
