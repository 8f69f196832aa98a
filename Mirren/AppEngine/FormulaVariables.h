// The variables of the formula elements: the names of a formula that stand for the curve's or
// the surface's input rather than for model objects. Read alike when the model is built and when
// the pre-parse pass collects the objects a formula refers to.
#pragma once

#include "Mirren/Containers/NamedAttributes.h"

namespace Mirren::AppEngine
{

namespace FormulaVariableDetails
{
inline const char* GetTextOr(const Containers::IConstNamedAttributes& attributes,
                             const char* name, const char* fallback)
{
    const char* const text = attributes.GetValue(name);
    return text != nullptr ? text : fallback;
}
} // namespace FormulaVariableDetails

// FORMULA_CURVE's "variable", "x" when absent.
inline const char* GetCurveVariable(const Containers::IConstNamedAttributes& attributes)
{
    return FormulaVariableDetails::GetTextOr(attributes, "variable", "x");
}

// FORMULA_SURFACE's "x_variable", "x" when absent.
inline const char* GetSurfaceXVariable(const Containers::IConstNamedAttributes& attributes)
{
    return FormulaVariableDetails::GetTextOr(attributes, "x_variable", "x");
}

// FORMULA_SURFACE's "y_variable", "y" when absent.
inline const char* GetSurfaceYVariable(const Containers::IConstNamedAttributes& attributes)
{
    return FormulaVariableDetails::GetTextOr(attributes, "y_variable", "y");
}

} // namespace Mirren::AppEngine
