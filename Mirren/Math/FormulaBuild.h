// Formula texts turned into function objects: the entry points of the formula language for the
// skin reader and the model factory.
#pragma once

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/ParametrizedFunction.h"

#include <memory>

namespace Mirren::Math
{

// Each operation takes a NUL-terminated formula text and gives a new object owned by the
// caller, or null when the text is null, not a formula, uses a string or a date, calls an
// unknown function or a function with the wrong number of arguments, or (plain builds) uses an
// unknown name. They report nothing and never throw; any thread may call them. A variable name
// is copied; a null name is the empty name, which no name in a formula matches. The result
// refers to nothing of the text or of the parse.

// A formula without variables; "pi" is the only name.
[[nodiscard]] std::unique_ptr<IConstant> BuildConstant(const char* formula) noexcept;
// A curve of the variable.
[[nodiscard]] std::unique_ptr<IFunction> BuildFunction(const char* formula,
                                                       const char* variable) noexcept;
// Formulas whose unknown names are parameters, listed and set by name on the result: a bare name
// is a constant (0 until set), a call with one argument a curve (the identity until set), with
// two arguments a surface (the average until set).
[[nodiscard]] std::unique_ptr<TIParametrizedFunction<IConstant>>
BuildParametrizedConstant(const char* formula) noexcept;
[[nodiscard]] std::unique_ptr<TIParametrizedFunction<IFunction>>
BuildParametrizedFunction(const char* formula, const char* variable) noexcept;
[[nodiscard]] std::unique_ptr<TIParametrizedFunction<IBinaryFunction>>
BuildParametrizedBinaryFunction(const char* formula, const char* xVariable,
                                const char* yVariable) noexcept;

} // namespace Mirren::Math
