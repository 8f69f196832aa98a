// The value of a formula made only of numbers, the four operations, signs and brackets, such as
// the "76-8" or "129+23*(3-1)" a skin's layout writes by the thousand, reckoned straight from the
// text: the same value the formula builders' parse and walk give it, without their recognizers.
#pragma once

namespace Mirren::Math
{

// Reads formula as the formula language reads it (decimal numbers "12" and "0.5" or ".5",
// "+ - * /" with the usual precedence and from left to right, a "-" sign before a number or a
// bracket, brackets, blanks between) and gives its value. False, with value unchanged, for any
// other text (names, calls, other operators, a syntax error, a longer formula than a person
// writes by hand): the full parse then decides it.
[[nodiscard]] bool EvaluatePlainArithmetic(const char* formula, double& value);

} // namespace Mirren::Math
