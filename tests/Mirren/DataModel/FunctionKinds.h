// The two kinds of function values for typed tests of curve and surface values: the value class
// under test, a constant function to set in it, and how to read a function back.
#pragma once

#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"

namespace Mirren::DataModel::Testing
{

// A curve value class; a curve is read at one point.
template<typename CurveObject>
struct TCurveKind
{
    using Object = CurveObject;
    using Function = Math::CConstantFunction;
    [[nodiscard]] static double Evaluate(const Math::IFunction& curve)
    {
        return curve.Evaluate(0.5);
    }
};

// A surface value class; a surface is read at one point.
template<typename SurfaceObject>
struct TSurfaceKind
{
    using Object = SurfaceObject;
    using Function = Math::CConstantBinaryFunction;
    [[nodiscard]] static double Evaluate(const Math::IBinaryFunction& surface)
    {
        return surface.Evaluate(0.5, 0.5);
    }
};

} // namespace Mirren::DataModel::Testing
