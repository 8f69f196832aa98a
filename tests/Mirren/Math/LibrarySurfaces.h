// The library surfaces as one table for the tests: each surface's scalar function, its class id,
// its shared instance and its registration, reached without naming the template argument again.
#pragma once

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/BinaryFunctionsLibrary.h"
#include "Mirren/Math/BinaryLibraryFunction.h"

#include "tests/Support/RegisteredClasses.h"

#include <string>
#include <string_view>
#include <vector>

namespace Mirren::Math::Testing
{

// Builds, on the first call of GetLibrarySurfaces, a table with one row for each listed binary
// function. MakeLibrarySurface turns the template argument into plain pointers and strings, so a
// test can loop over surfaces that are all different types. The rows own their strings; the rest
// refers to static data and functions.
struct SLibrarySurface
{
    std::string functionName;
    // The class name as the registered-ids table spells it.
    std::string className;
    const char* classId = nullptr;
    double (*scalar)(double, double) = nullptr;
    IBinaryFunction* (*sharedInstance)() = nullptr;
    Mirren::Testing::SRegisteredPair registeredPair;
    // Runs the id check for the row's own surface type, which is bound when the row is made. The
    // caller supplies the class name, normally the one in className.
    void (*expectIdsInTable)(std::string_view className) = nullptr;
};

// The compiler does not tie functionName to F, so both must spell the same function. "And" gives
// the class name "Mirren::Math::TBinaryFunction<&Mirren::Math::FunctionsLibrary::And>".
template<BinaryScalarFunction F>
[[nodiscard]] SLibrarySurface MakeLibrarySurface(const char* functionName)
{
    using Surface = TBinaryFunction<F>;
    SLibrarySurface surface;
    surface.functionName = functionName;
    surface.className =
        std::string("Mirren::Math::TBinaryFunction<&Mirren::Math::FunctionsLibrary::") +
        functionName + ">";
    surface.classId = Surface::kClassId;
    surface.scalar = F;
    // Takes the address without calling it, so this step creates no instance. A surface without
    // GetInstance would not compile here, which means every row has this pointer set.
    surface.sharedInstance = &Surface::GetInstance;
    surface.registeredPair = Mirren::Testing::RegisteredPair<Surface, IBinaryFunction>();
    surface.expectIdsInTable = &Mirren::Testing::ExpectIdsInTable<Surface, IBinaryFunction>;
    return surface;
}

[[nodiscard]] inline const std::vector<SLibrarySurface>& GetLibrarySurfaces()
{
    namespace Library = FunctionsLibrary;
    // Initialised once, even when several threads make the first call, and kept until the program
    // ends. References to the rows therefore stay valid between tests.
    static const std::vector<SLibrarySurface> surfaces = {
        MakeLibrarySurface<&Library::And>("And"),
        MakeLibrarySurface<&Library::Average>("Average"),
        MakeLibrarySurface<&Library::BitValue>("BitValue"),
        MakeLibrarySurface<&Library::Difference>("Difference"),
        MakeLibrarySurface<&Library::Distance>("Distance"),
        MakeLibrarySurface<&Library::Division>("Division"),
        MakeLibrarySurface<&Library::Equality>("Equality"),
        MakeLibrarySurface<&Library::GreaterThan>("GreaterThan"),
        MakeLibrarySurface<&Library::GreaterThanEqual>("GreaterThanEqual"),
        MakeLibrarySurface<&Library::LowerThan>("LowerThan"),
        MakeLibrarySurface<&Library::LowerThanEqual>("LowerThanEqual"),
        MakeLibrarySurface<&Library::Max>("Max"),
        MakeLibrarySurface<&Library::Min>("Min"),
        MakeLibrarySurface<&Library::Module>("Module"),
        MakeLibrarySurface<&Library::Modulo>("Modulo"),
        MakeLibrarySurface<&Library::NotEqual>("NotEqual"),
        MakeLibrarySurface<&Library::Or>("Or"),
        MakeLibrarySurface<&Library::Power>("Power"),
        MakeLibrarySurface<&Library::Product>("Product"),
        MakeLibrarySurface<&Library::Sum>("Sum"),
        MakeLibrarySurface<&Library::X>("X"),
        MakeLibrarySurface<&Library::Y>("Y"),
    };
    return surfaces;
}

} // namespace Mirren::Math::Testing
