// The library surfaces, combinations and compositions are registered under the ids that stored
// data uses: each registration creates its class, whose type id names the registration again,
// and an id in another letter case creates nothing.
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/BinaryFunctionComposition.h"
#include "Mirren/Math/BinaryFunctionsCombination.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/ConstantComposition.h"
#include "Mirren/Math/ConstantsCombination.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/FunctionsCombination.h"
#include "Mirren/Runtime/ObjectFactory.h"

#include "LibrarySurfaces.h"
#include "MiscasedIds.h"
#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace
{

using Mirren::Math::CBinaryFunctionComposition;
using Mirren::Math::CBinaryFunctionsCombination;
using Mirren::Math::CConstantComposition;
using Mirren::Math::CConstantsCombination;
using Mirren::Math::CFunctionsCombination;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IConstant;
using Mirren::Math::IFunction;
using Mirren::Math::Testing::GetLibrarySurfaces;
using Mirren::Math::Testing::MiscasedId;
using Mirren::Math::Testing::SLibrarySurface;
using Mirren::Serialization::ITypeSerializable;
using Mirren::Testing::ExpectIdsInTable;
using Mirren::Testing::ExpectRegisteredAndCreatable;
using Mirren::Testing::GetRegisteredIds;
using Mirren::Testing::RegisteredIdKind;
using Mirren::Testing::RegisteredPair;

// The opening bracket ends the prefix, so only instantiations of this template match, not classes
// whose names merely begin alike.
constexpr std::string_view kLibrarySurfacePrefix = "Mirren::Math::TBinaryFunction<";
// No class name of the table starts with a tab (its field separator): with this prefix only the
// rows named among the extra class names are selected.
constexpr std::string_view kNoClassNamePrefix = "\t";
// Kept by hand and compared with both the table and the built list. Comparing those two only with
// each other would miss a surface that vanished from both. A new surface needs this number raised.
constexpr size_t kLibrarySurfaceCount = 22;

// The object that the registry creates for the pair, as its type-serializable face; deleted
// through the interface it was created as.
template<class Interface>
[[nodiscard]] std::string CreatedTypeId(const char* classId)
{
    // The static_cast checks nothing at run time. It holds because the object is requested under
    // the interface id of the same Interface it is cast to.
    const std::unique_ptr<Interface> created(
        static_cast<Interface*>(Mirren::Runtime::CreateObject(classId, Interface::kInterfaceId)));
    // This text equals no class id, so the caller's comparison fails with a readable message
    // instead of a null pointer being dereferenced.
    if (created == nullptr)
        return "(nothing created)";
    // The binding compiles only if Interface derives from ITypeSerializable. The id is copied into
    // the returned string before the object is deleted, so the caller never holds a pointer into
    // it.
    const ITypeSerializable& serializable = *created;
    return serializable.GetTypeId();
}

// Closes the circle for one id: the id creates an object, and the object's type id must be that id
// again. The same id with its letter case altered must then be refused for the same interface,
// which shows that the lookup does not fold case.
template<class Interface>
void ExpectTypeIdRoundTripAndExactCase(const char* classId)
{
    SCOPED_TRACE(classId);
    // The left side is a std::string, so the texts are compared and not the addresses.
    EXPECT_EQ(CreatedTypeId<Interface>(classId), classId);
    const std::string miscased = MiscasedId(classId);
    EXPECT_EQ(Mirren::Runtime::CreateObject(miscased.c_str(), Interface::kInterfaceId), nullptr);
}

// Goes from the built list to the table: a surface that is built but not registered fails here.
// The opposite direction is the next test's work.
TEST(MathRegisteredBinaryClassesTest, EveryLibrarySurfaceCarriesItsTableIdsAndIsCreatable)
{
    for (const SLibrarySurface& surface : GetLibrarySurfaces())
    {
        // The list holds surfaces of different C++ types, so each entry brings its own check as a
        // callable that already knows its class.
        surface.expectIdsInTable(surface.className);
        // The prefix matches no row, so exactly the named surface is selected and a failure
        // concerns one class at a time.
        ExpectRegisteredAndCreatable(kNoClassNamePrefix, {surface.className},
                                     {surface.registeredPair});
        ExpectTypeIdRoundTripAndExactCase<IBinaryFunction>(surface.classId);
    }
}

// Goes from the table to the built list: a row whose class is not built would be an id that stored
// data may use but nothing can create.
TEST(MathRegisteredBinaryClassesTest, TheTableListsNoLibrarySurfaceBeyondTheBuiltOnes)
{
    const auto& surfaces = GetLibrarySurfaces();
    size_t tableRows = 0;
    for (const auto& row : GetRegisteredIds())
    {
        // Rows of other kinds are skipped so that they do not raise the count.
        if (row.kind != RegisteredIdKind::Factory ||
            !row.className.starts_with(kLibrarySurfacePrefix))
            continue;
        ++tableRows;
        SCOPED_TRACE(row.className);
        // Only the class name is looked up here; the ids belonging to it are compared in the
        // previous test.
        EXPECT_TRUE(std::any_of(surfaces.begin(), surfaces.end(),
                                [&row](const auto& surface)
                                { return surface.className == row.className; }));
    }
    // The loop alone would pass on a table without any matching row, since it would have nothing
    // to check. The count rules that out.
    EXPECT_EQ(tableRows, kLibrarySurfaceCount);
    EXPECT_EQ(surfaces.size(), kLibrarySurfaceCount);
}

// The five classes share no template prefix, so each is named in full. They pass the same three
// stages as the surfaces: single row, selection and creation, then the round trip of the type id.
TEST(MathRegisteredBinaryClassesTest, CombinationsAndCompositionsCarryTheTableIdsAndAreCreatable)
{
    ExpectIdsInTable<CConstantsCombination, IConstant>("Mirren::Math::CConstantsCombination");
    ExpectIdsInTable<CFunctionsCombination, IFunction>("Mirren::Math::CFunctionsCombination");
    ExpectIdsInTable<CBinaryFunctionsCombination, IBinaryFunction>(
        "Mirren::Math::CBinaryFunctionsCombination");
    ExpectIdsInTable<CConstantComposition, IConstant>("Mirren::Math::CConstantComposition");
    ExpectIdsInTable<CBinaryFunctionComposition, IBinaryFunction>(
        "Mirren::Math::CBinaryFunctionComposition");
    ExpectRegisteredAndCreatable(
        kNoClassNamePrefix,
        {"Mirren::Math::CConstantsCombination", "Mirren::Math::CFunctionsCombination",
         "Mirren::Math::CBinaryFunctionsCombination", "Mirren::Math::CConstantComposition",
         "Mirren::Math::CBinaryFunctionComposition"},
        {RegisteredPair<CConstantsCombination, IConstant>(),
         RegisteredPair<CFunctionsCombination, IFunction>(),
         RegisteredPair<CBinaryFunctionsCombination, IBinaryFunction>(),
         RegisteredPair<CConstantComposition, IConstant>(),
         RegisteredPair<CBinaryFunctionComposition, IBinaryFunction>()});
    // The interface argument has to be the one the class is registered for; with another one
    // nothing is created and the round trip fails.
    ExpectTypeIdRoundTripAndExactCase<IConstant>(CConstantsCombination::kClassId);
    ExpectTypeIdRoundTripAndExactCase<IFunction>(CFunctionsCombination::kClassId);
    ExpectTypeIdRoundTripAndExactCase<IBinaryFunction>(CBinaryFunctionsCombination::kClassId);
    ExpectTypeIdRoundTripAndExactCase<IConstant>(CConstantComposition::kClassId);
    ExpectTypeIdRoundTripAndExactCase<IBinaryFunction>(CBinaryFunctionComposition::kClassId);
}

// Asks for each class under the two interfaces it is not registered for. With six classes that
// makes twelve requests, and each must return null. This matters because callers cast the result
// to the requested interface without a run-time check.
TEST(MathRegisteredBinaryClassesTest, AClassIsCreatedOnlyAsTheInterfaceItIsRegisteredFor)
{
    const struct
    {
        const char* classId;
        // The one interface that the loop leaves out for this class.
        const char* registeredInterfaceId;
    } kCases[] = {
        {CConstantsCombination::kClassId, IConstant::kInterfaceId},
        {CFunctionsCombination::kClassId, IFunction::kInterfaceId},
        {CBinaryFunctionsCombination::kClassId, IBinaryFunction::kInterfaceId},
        {CConstantComposition::kClassId, IConstant::kInterfaceId},
        {CBinaryFunctionComposition::kClassId, IBinaryFunction::kInterfaceId},
        {GetLibrarySurfaces().front().classId, IBinaryFunction::kInterfaceId},
    };
    const char* const kInterfaceIds[] = {IConstant::kInterfaceId, IFunction::kInterfaceId,
                                         IBinaryFunction::kInterfaceId};
    for (const auto& c : kCases)
    {
        for (const char* const interfaceId : kInterfaceIds)
        {
            // This compares pointers, not texts. It works because both arrays take their entries
            // from the same kInterfaceId constants; an id written out as a literal in kCases might
            // not be recognised and skipped.
            if (interfaceId == c.registeredInterfaceId)
                continue;
            SCOPED_TRACE(std::string(c.classId) + " as " + interfaceId);
            EXPECT_EQ(Mirren::Runtime::CreateObject(c.classId, interfaceId), nullptr);
        }
    }
}

} // namespace
