// A recursive descent over the arithmetic part of the formula language, reckoning as it reads:
// every node the parse would build (the operators, the sign, the numbers) gives here the same
// double operation in the same order, so the values are the same to the last bit.
#include "Mirren/Math/PlainArithmetic.h"

#include "Mirren/Core/NumberText.h"

#include <string>

namespace Mirren::Math
{

namespace
{

// Beyond these the text goes to the full parse, which knows the limits of trees and brackets.
constexpr int kMostOperations = 64;
constexpr int kDeepestBrackets = 16;

class CPlainArithmetic
{
public:
    explicit CPlainArithmetic(const char* text) : position(text) {}

    // The whole text as one sum; false for anything else.
    bool Read(double& value)
    {
        if (!ReadSum(value))
            return false;
        SkipBlanks();
        return *position == '\0';
    }

private:
    void SkipBlanks()
    {
        while (*position == ' ' || *position == '\t' || *position == '\n' || *position == '\f' ||
               *position == '\r')
            ++position;
    }

    // Takes the operator when it comes next (after blanks).
    bool Take(char symbol)
    {
        SkipBlanks();
        if (*position != symbol)
            return false;
        ++position;
        return true;
    }

    bool CountOperation() { return ++operations <= kMostOperations; }

    bool ReadSum(double& value)
    {
        if (!ReadProduct(value))
            return false;
        for (;;)
        {
            const bool isPlus = Take('+');
            if (!isPlus && !Take('-'))
                return true;
            double operand = 0.0;
            if (!CountOperation() || !ReadProduct(operand))
                return false;
            value = isPlus ? value + operand : value - operand;
        }
    }

    bool ReadProduct(double& value)
    {
        if (!ReadSigned(value))
            return false;
        for (;;)
        {
            const bool isTimes = Take('*');
            if (!isTimes && !Take('/'))
                return true;
            double operand = 0.0;
            if (!CountOperation() || !ReadSigned(operand))
                return false;
            value = isTimes ? value * operand : value / operand;
        }
    }

    // A power would follow here: "^" is left to the full parse, as is any other operator.
    bool ReadSigned(double& value)
    {
        if (Take('-'))
        {
            if (!CountOperation() || !ReadPrimary(value))
                return false;
            value = -value;
            return true;
        }
        return ReadPrimary(value);
    }

    bool ReadPrimary(double& value)
    {
        if (Take('('))
        {
            if (++depth > kDeepestBrackets || !ReadSum(value) || !Take(')'))
                return false;
            --depth;
            return true;
        }
        return ReadNumber(value);
    }

    // An integer ("12") or a decimal ("0.5", ".5"): digits, then a point followed by digits.
    bool ReadNumber(double& value)
    {
        SkipBlanks();
        const char* const start = position;
        while (*position >= '0' && *position <= '9')
            ++position;
        if (*position == '.')
        {
            ++position;
            const char* const fraction = position;
            while (*position >= '0' && *position <= '9')
                ++position;
            if (position == fraction)
                return false;
        }
        if (position == start)
            return false;
        // The number's own text, read as the parse's builder reads a number token.
        const std::string number(start, position);
        const char* end = nullptr;
        value = Core::ParseDoubleInCLocale(number.c_str(), &end);
        return end == number.c_str() + number.size();
    }

    const char* position;
    int operations = 0;
    int depth = 0;
};

} // namespace

bool EvaluatePlainArithmetic(const char* formula, double& value)
{
    if (formula == nullptr)
        return false;
    double read = 0.0;
    if (!CPlainArithmetic(formula).Read(read))
        return false;
    value = read;
    return true;
}

} // namespace Mirren::Math
