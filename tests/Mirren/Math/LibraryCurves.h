// The library curves as one table for the tests: each curve's scalar function, its class, its
// shared instance and its registration, reached without naming the template argument again.
#pragma once

#include "Mirren/Math/Function.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include "tests/Support/RegisteredClasses.h"

#include <string>
#include <string_view>
#include <vector>

namespace Mirren::Math::Testing
{

// Each row hides its template argument behind plain pointers and strings, so tests can loop over
// classes of different types. Rows are built by MakeLibraryCurve, which fills in whatever the
// defaults here leave null.
struct SLibraryCurve
{
    std::string functionName;
    // The class name as the registered-ids table spells it.
    std::string className;
    // Points at the class's own constant and is not owned.
    const char* classId = nullptr;
    double (*scalar)(double) = nullptr;
    // Whether the curve is expected to offer a shared instance.
    bool expectsSharedInstance = false;
    // TFunction<F>::GetInstance, null when the class has none.
    IFunction* (*sharedInstance)() = nullptr;
    Mirren::Testing::SRegisteredPair registeredPair;
    // Already bound to the curve's class and to IFunction; the caller supplies just the className
    // of the same row.
    void (*expectIdsInTable)(std::string_view className) = nullptr;
};

// True when Curve offers GetInstance.
template<class Curve>
concept HasSharedInstance = requires { Curve::GetInstance(); };

// F is a template argument because it is part of the class's type. functionName is passed
// separately and must match F by hand, since the compiler cannot check the spelling.
template<double (*F)(double)>
[[nodiscard]] SLibraryCurve MakeLibraryCurve(const char* functionName, bool expectsSharedInstance)
{
    using Curve = TFunction<F>;
    SLibraryCurve curve;
    curve.functionName = functionName;
    // For "Abs" this gives Mirren::Math::TFunction<&Mirren::Math::FunctionsLibrary::Abs>. The
    // ampersand and the full qualification belong to the spelling that is looked up.
    curve.className = std::string("Mirren::Math::TFunction<&Mirren::Math::FunctionsLibrary::") +
                      functionName + ">";
    curve.classId = Curve::kClassId;
    curve.scalar = F;
    // Stated by hand instead of derived from HasSharedInstance, so a test can hold the expectation
    // against what the class really offers.
    curve.expectsSharedInstance = expectsSharedInstance;
    // The branch must be discarded at compile time, because naming GetInstance would not compile
    // for a class without it. The pointer then stays null, so it has to be tested before a call.
    if constexpr (HasSharedInstance<Curve>)
        curve.sharedInstance = &Curve::GetInstance;
    curve.registeredPair = Mirren::Testing::RegisteredPair<Curve, IFunction>();
    curve.expectIdsInTable = &Mirren::Testing::ExpectIdsInTable<Curve, IFunction>;
    return curve;
}

// All library curves; FromdB, SignedSquare and SignedSquareRoot have no shared instance.
[[nodiscard]] inline const std::vector<SLibraryCurve>& GetLibraryCurves()
{
    namespace Library = FunctionsLibrary;
    // Built on the first call, which C++ makes thread-safe, and kept until the program ends.
    // References to rows stay valid as the vector is const. A new library function needs a row
    // here to be covered by tests that loop over this table.
    static const std::vector<SLibraryCurve> curves = {
        MakeLibraryCurve<&Library::Abs>("Abs", true),
        MakeLibraryCurve<&Library::Ceil>("Ceil", true),
        MakeLibraryCurve<&Library::Cos>("Cos", true),
        MakeLibraryCurve<&Library::Cosh>("Cosh", true),
        MakeLibraryCurve<&Library::Exp>("Exp", true),
        MakeLibraryCurve<&Library::Floor>("Floor", true),
        MakeLibraryCurve<&Library::FromdB>("FromdB", false),
        MakeLibraryCurve<&Library::Identity>("Identity", true),
        MakeLibraryCurve<&Library::Log>("Log", true),
        MakeLibraryCurve<&Library::Negate>("Negate", true),
        MakeLibraryCurve<&Library::NormExp>("NormExp", true),
        MakeLibraryCurve<&Library::NormExp1>("NormExp1", true),
        MakeLibraryCurve<&Library::NormExp2>("NormExp2", true),
        MakeLibraryCurve<&Library::NormExp3>("NormExp3", true),
        MakeLibraryCurve<&Library::NormLog>("NormLog", true),
        MakeLibraryCurve<&Library::NormLog1>("NormLog1", true),
        MakeLibraryCurve<&Library::NormLog2>("NormLog2", true),
        MakeLibraryCurve<&Library::NormLog3>("NormLog3", true),
        MakeLibraryCurve<&Library::NormSymSquare>("NormSymSquare", true),
        MakeLibraryCurve<&Library::NormSymSquareRoot>("NormSymSquareRoot", true),
        MakeLibraryCurve<&Library::Not>("Not", true),
        MakeLibraryCurve<&Library::Round>("Round", true),
        MakeLibraryCurve<&Library::SignedSquare>("SignedSquare", false),
        MakeLibraryCurve<&Library::SignedSquareRoot>("SignedSquareRoot", false),
        MakeLibraryCurve<&Library::Sin>("Sin", true),
        MakeLibraryCurve<&Library::Sinh>("Sinh", true),
        MakeLibraryCurve<&Library::Square>("Square", true),
        MakeLibraryCurve<&Library::SquareRoot>("SquareRoot", true),
        MakeLibraryCurve<&Library::Tan>("Tan", true),
        MakeLibraryCurve<&Library::Tanh>("Tanh", true),
        MakeLibraryCurve<&Library::TodB>("TodB", true),
    };
    return curves;
}

} // namespace Mirren::Math::Testing
