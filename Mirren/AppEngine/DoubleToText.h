// The text of a number that the skin builder hands on (a parser variable, a value of the
// application engine): the "C" locale, 20 significant digits in the general notation.
#pragma once

namespace Mirren::Core
{
class CCharString;
}

namespace Mirren::AppEngine
{

// Writes value into text: 1.0 gives "1", 2.5 gives "2.5", 0.1 gives "0.10000000000000000555",
// 1e+30 gives "1.0000000000000000199e+30". When the writing fails, text keeps what it held.
void DoubleToText(double value, Core::CCharString& text);

} // namespace Mirren::AppEngine
