// Seeded random integer and double expressions over script variables, each stored into a global
// of its own and compared bit for bit between the interpreter and compiled code. Constants sit
// near the limits; divisors are kept away from 0 and -1 (those faults have rows of their own) so
// that every expression of a script runs. A failure names the seed and the expression.
#include "tests/Mirren/AngelScriptEngine/JIT/JITScriptHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

constexpr int kRandomScripts = 40;
constexpr int kExpressionsPerScript = 60;

// One value type of the generator: its script name, its variables and constants.
struct ExpressionType
{
    const char* name;
    bool isInteger;
    bool isSigned;
    const char* constants[8];
};

const ExpressionType kTypes[] = {
    {"int", true, true,
     {"2147483647", "(-2147483647 - 1)", "-1", "0", "1", "7", "-65536", "12345"}},
    {"uint", true, false,
     {"0xFFFFFFFF", "0x80000000", "1", "0", "3", "0x7FFFFFFF", "65535", "1000000007"}},
    {"int64", true, true,
     {"9223372036854775807", "(-9223372036854775807 - 1)", "-1", "0", "3",
      "0x100000000", "-4294967296", "987654321987"}},
    {"double", false, true,
     {"1.7976931348623157e308", "2.2250738585072014e-308", "-0.0", "0.1", "-3.75", "1e16",
      "4.9e-324", "123456.789"}},
};

class ExpressionGenerator
{
public:
    ExpressionGenerator(uint32_t seed, const ExpressionType& type) : random(seed), type(type) {}

    std::string Expression(int depth)
    {
        if (depth == 0 || Pick(4) == 0)
            return Leaf();
        const std::string a = Expression(depth - 1);
        const std::string b = Expression(depth - 1);
        const std::string t = type.name;
        static const char* const kIntegerOps[] = {"+", "-", "*", "/", "%", "&", "|", "^",
                                                  "<<", ">>", ">>>", "cmp", "neg", "not"};
        static const char* const kDoubleOps[] = {"+", "-", "*", "/", "%", "cmp", "neg", "min"};
        const std::string op = type.isInteger ? kIntegerOps[Pick(14)] : kDoubleOps[Pick(8)];
        // Every result converted back to the type (bitwise operations on int give uint).
        return t + "(" + Combine(op, a, b) + ")";
    }

private:
    std::string Combine(const std::string& op, const std::string& a, const std::string& b)
    {
        if (op == "/" || op == "%")
            return a + " " + op + " " + SafeDivisor(b);
        if (op == "<<" || op == ">>" || op == ">>>")
            return a + " " + op + " (" + b + " & 63)";
        if (op == "cmp")
        {
            static const char* const kCompares[] = {"<", "<=", ">", ">=", "==", "!="};
            return "(" + a + " " + kCompares[Pick(6)] + " " + b + ") ? " + a + " : " + b;
        }
        if (op == "neg")
            return type.isSigned ? "-" + a : a + " * 3";
        if (op == "not")
            return "~" + a;
        if (op == "min")
            return a + " < " + b + " ? " + a + " : " + b;
        return a + " " + op + " " + b;
    }

    int Pick(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }

    std::string Leaf()
    {
        if (Pick(2) == 0)
            return std::string("v") + static_cast<char>('0' + Pick(4));
        return std::string(type.name) + "(" + type.constants[Pick(8)] + ")";
    }

    // Integers: a positive divisor of at most 0x7FFF (never 0 or -1). Doubles may divide by
    // zero: the divisor is pushed off it the same way in both runs.
    std::string SafeDivisor(const std::string& b) const
    {
        const std::string t = type.name;
        if (type.isInteger)
            return "((" + b + " & " + t + "(0x7FFF)) | " + t + "(1))";
        return "(" + b + " == 0 ? 1.5 : " + b + ")";
    }

    std::mt19937 random;
    const ExpressionType& type;
};

TEST(JITRandomExpressionTest, ExpressionsMatchTheInterpreterBitForBit)
{
    for (int script = 0; script < kRandomScripts; ++script)
    {
        const auto seed = static_cast<uint32_t>(0x5EED0000 + script);
        const ExpressionType& type = kTypes[script % std::size(kTypes)];
        ExpressionGenerator generator(seed, type);
        const std::string t = type.name;
        std::string text;
        for (int i = 0; i < 4; ++i)
            text += t + " g" + std::to_string(i) + " = " + t + "(" + type.constants[(i * 3 + script) % 8] + ");\n";
        std::map<std::string, std::string> expressions;
        std::string body = "int64 main() {\n";
        for (int i = 0; i < 4; ++i)
            body += " " + t + " v" + std::to_string(i) + " = g" + std::to_string(i) + ";\n";
        for (int i = 0; i < kExpressionsPerScript; ++i)
        {
            const std::string name = "r" + std::to_string(i);
            const std::string expression = generator.Expression(3);
            expressions[name] = expression;
            text += t + " " + name + ";\n";
            body += " " + name + " = " + expression + ";\n";
            // Later expressions read earlier results.
            if (i % 7 == 6)
                body += " v" + std::to_string(i % 4) + " = " + name + ";\n";
        }
        body += " x87Empty();\n return 0;\n}\n";
        text += body;
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const scriptharness::Outcome interpreted =
            scriptharness::ExpectSameOutcome(text, 0, [&](const std::string& global) {
                const auto found = expressions.find(global);
                return "seed " + std::to_string(seed) + ": " +
                       (found == expressions.end() ? std::string("(variable)") : found->second);
            });
        EXPECT_EQ(interpreted.status, AngelScript::asEXECUTION_FINISHED) << interpreted.exception;
    }
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
