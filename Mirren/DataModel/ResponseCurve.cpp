// The response-curve table and the skin words that name its curves.
#include "Mirren/DataModel/ResponseCurve.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include <array>
#include <cstring>

namespace Mirren::DataModel
{

namespace
{

// The functions are template arguments, so each one selects its own TFunction type and thereby its
// own instance. The order matters: the first becomes forward, the second inverse.
template<double (*Forward)(double), double (*Inverse)(double)>
ResponseCurveFunctions Pair()
{
    return {Math::TFunction<Forward>::GetInstance(), Math::TFunction<Inverse>::GetInstance()};
}

struct SkinWord
{
    const char* word;
    ResponseCurve curve;
};

// The size must equal the number of rows: a spare element would hold a null word, which the strcmp
// in ReadResponseCurve must not be given.
constexpr std::array<SkinWord, 10> kSkinWords = {{
    {"log3", kResponseCurveLog3},
    {"log2", kResponseCurveLog2},
    {"log1", kResponseCurveLog1},
    {"square_root", kResponseCurveSquareRoot},
    {"log", kResponseCurveLog},
    {"exp", kResponseCurveExp},
    {"square", kResponseCurveSquare},
    {"exp1", kResponseCurveExp1},
    {"exp2", kResponseCurveExp2},
    {"exp3", kResponseCurveExp3},
}};

} // namespace

// The numbers mirror around 6: curve n and curve 12 - n swap forward and inverse. For example 0
// gives NormLog3 with NormExp3, and 12 gives NormExp3 with NormLog3. A change to one case needs
// the same change in its mirror.
ResponseCurveFunctions GetResponseCurveFunctions(ResponseCurve curve)
{
    using namespace Math::FunctionsLibrary;
    switch (curve)
    {
    case kResponseCurveLog3:
        return Pair<&NormLog3, &NormExp3>();
    case kResponseCurveLog2:
        return Pair<&NormLog2, &NormExp2>();
    case kResponseCurveLog1:
        return Pair<&NormLog1, &NormExp1>();
    case kResponseCurveSquareRoot:
        return Pair<&SquareRoot, &Square>();
    case kResponseCurveLog:
        return Pair<&NormLog, &NormExp>();
    case kResponseCurveExp:
        return Pair<&NormExp, &NormLog>();
    case kResponseCurveSquare:
        return Pair<&Square, &SquareRoot>();
    case kResponseCurveExp1:
        return Pair<&NormExp1, &NormLog1>();
    case kResponseCurveExp2:
        return Pair<&NormExp2, &NormLog2>();
    case kResponseCurveExp3:
        return Pair<&NormExp3, &NormLog3>();
    // kResponseCurveLinear (6) has no case and lands here with the unassigned numbers.
    default:
        return Pair<&Identity, &Identity>();
    }
}

ResponseCurve ReadResponseCurve(const Containers::IConstNamedAttributes& attributes,
                                const char* name)
{
    const char* const word = attributes.GetValue(name);
    if (word == nullptr)
        return kResponseCurveLinear;
    for (const SkinWord& entry : kSkinWords)
    {
        // Whole words are compared, so "square" does not match the earlier "square_root" row.
        if (std::strcmp(entry.word, word) == 0)
            return entry.curve;
    }
    return kResponseCurveLinear;
}

} // namespace Mirren::DataModel
