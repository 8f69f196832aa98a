// Every creatable class of the math library is registered under the ids that stored formulas,
// presets and states use: each registration creates its class, whose type id names the
// registration again, only for the interface it is registered with, and an id in another letter
// case creates nothing. The table lists no class of a template family beyond the built ones.
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/BinaryFunctionComposition.h"
#include "Mirren/Math/BinaryFunctionProxy.h"
#include "Mirren/Math/BinaryFunctionsCombination.h"
#include "Mirren/Math/BinaryFunctionsIf.h"
#include "Mirren/Math/CircularLUTFunction.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantComposition.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/ConstantsCombination.h"
#include "Mirren/Math/ConstantsIf.h"
#include "Mirren/Math/DeprecatedCircularLUTFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/FunctionMTRefCountProxy.h"
#include "Mirren/Math/FunctionProxy.h"
#include "Mirren/Math/FunctionsCombination.h"
#include "Mirren/Math/FunctionsComposition.h"
#include "Mirren/Math/FunctionsIf.h"
#include "Mirren/Math/FunctionsOperation.h"
#include "Mirren/Math/LUTFunction.h"
#include "Mirren/Math/SweptCurvesFunction.h"
#include "Mirren/Math/SweptValues.h"
#include "Mirren/Runtime/ObjectFactory.h"

#include "LibraryCurves.h"
#include "LibrarySurfaces.h"
#include "MemberRecords.h"
#include "MiscasedIds.h"
#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using Mirren::Core::TLinearLookupTable;
using Mirren::Core::TNearestLookupTable;
using Mirren::Core::TSplineLookupTable;
using Mirren::Math::CBinaryFunctionComposition;
using Mirren::Math::CBinaryFunctionProxy;
using Mirren::Math::CBinaryFunctionsCombination;
using Mirren::Math::CConstant;
using Mirren::Math::CConstantBinaryFunction;
using Mirren::Math::CConstantComposition;
using Mirren::Math::CConstantFunction;
using Mirren::Math::CConstantsCombination;
using Mirren::Math::CFunctionMTRefCountProxy;
using Mirren::Math::CFunctionProxy;
using Mirren::Math::CFunctionsCombination;
using Mirren::Math::CFunctionsComposition;
using Mirren::Math::CSweptCurvesFunction;
using Mirren::Math::CSweptValues;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IConstant;
using Mirren::Math::IFunction;
using Mirren::Math::TCircularLUTFunction;
using Mirren::Math::TDeprecatedCircularLUTFunction;
using Mirren::Math::TFunctionsOperation;
using Mirren::Math::TLUTFunction;
using Mirren::Math::Testing::CreateById;
using Mirren::Math::Testing::GetLibraryCurves;
using Mirren::Math::Testing::GetLibrarySurfaces;
using Mirren::Math::Testing::MiscasedId;
using Mirren::Math::Testing::SLibraryCurve;
using Mirren::Math::Testing::SLibrarySurface;
using Mirren::Serialization::ITypeSerializable;
using Mirren::Testing::ExpectIdsInTable;
using Mirren::Testing::ExpectRegisteredAndCreatable;
using Mirren::Testing::GetRegisteredIds;
using Mirren::Testing::RegisteredIdKind;
using Mirren::Testing::RegisteredPair;
using Mirren::Testing::SRegisteredId;
using Mirren::Testing::SRegisteredPair;

namespace RegisteredClassesLibrary = Mirren::Math::FunctionsLibrary;

using RegisteredClassesSum = TFunctionsOperation<&RegisteredClassesLibrary::Sum>;
using RegisteredClassesProduct = TFunctionsOperation<&RegisteredClassesLibrary::Product>;
using RegisteredClassesDifference = TFunctionsOperation<&RegisteredClassesLibrary::Difference>;
using RegisteredClassesDivision = TFunctionsOperation<&RegisteredClassesLibrary::Division>;

using CNearestFloatCurve = TLUTFunction<TNearestLookupTable<float>>;
using CLinearFloatCurve = TLUTFunction<TLinearLookupTable<float>>;
using CSplineFloatCurve = TLUTFunction<TSplineLookupTable<float>>;
using CNearestDoubleCurve = TLUTFunction<TNearestLookupTable<double>>;
using CLinearDoubleCurve = TLUTFunction<TLinearLookupTable<double>>;
using CSplineDoubleCurve = TLUTFunction<TSplineLookupTable<double>>;
using CNearestFloatRing = TCircularLUTFunction<TNearestLookupTable<float>>;
using CLinearFloatRing = TCircularLUTFunction<TLinearLookupTable<float>>;
using CSplineFloatRing = TCircularLUTFunction<TSplineLookupTable<float>>;
using CSplineDoubleRing = TCircularLUTFunction<TSplineLookupTable<double>>;
using CDeprecatedSplineFloatRing = TDeprecatedCircularLUTFunction<TSplineLookupTable<float>>;

// No class name of the table starts with a tab (its field separator): with this prefix only the
// rows named among the extra class names are selected.
constexpr std::string_view kNoClassNamePrefix = "\t";

// The class name of a table type as the table of registrations spells it.
#define CORE_TABLE(T, Interpolator)                                                                \
    "Mirren::Core::TLookupTable<" #T ", Mirren::Core::" #Interpolator "<" #T ", " #T ">>"

// The type id of the object that the registry creates for the class id as Interface; deleted
// through the interface it was created as.
template<class Interface>
[[nodiscard]] std::string CreatedTypeId(const char* classId)
{
    // Interface serves twice, as the requested id and as the cast's target, so the unchecked cast
    // and the later deletion both use the type that was asked for.
    const std::unique_ptr<Interface> created(
        static_cast<Interface*>(Mirren::Runtime::CreateObject(classId, Interface::kInterfaceId)));
    // A refusal becomes ordinary text, which lets the comparison in the test report it and go on
    // to the next class.
    if (created == nullptr)
        return "(nothing created)";
    // The type id is read through the serialization base that the interfaces share, so one
    // template serves constants, curves and surfaces.
    const ITypeSerializable& serializable = *created;
    return serializable.GetTypeId();
}

// One registration checked against the table: the class name as the table spells it, and what
// only the C++ types know (the ids they carry, how to delete and to read what is created).
struct SRegisteredClass
{
    // Has to match the table's spelling character for character, spaces and brackets included,
    // because rows are found by this text.
    std::string className;
    SRegisteredPair pair;
    // Together with createdTypeId this hides the concrete types behind plain function pointers, so
    // classes of different types and interfaces fit into one vector. The tests call both without a
    // null check, so every entry must set them.
    void (*expectIdsInTable)(std::string_view className) = nullptr;
    std::string (*createdTypeId)(const char* classId) = nullptr;
};

// Builds an entry from a single pair of template arguments, so the ids, the table check and the
// creation check cannot refer to different classes. Only the name is passed separately, and a
// wrong one shows up when the table is searched. The values follow the order of the fields in
// SRegisteredClass.
template<class Class, class Interface>
[[nodiscard]] SRegisteredClass Registered(std::string className)
{
    return {std::move(className), RegisteredPair<Class, Interface>(),
            &ExpectIdsInTable<Class, Interface>, &CreatedTypeId<Interface>};
}

// Puts together the one list that the tests over all classes share: 32 entries written out here,
// then the library curves and surfaces from their own lists. With 31 curves and 22 surfaces that
// makes 85. A class left out here is noticed only if it belongs to one of the template families
// counted below.
[[nodiscard]] std::vector<SRegisteredClass> MakeRegisteredClasses()
{
    // CORE_TABLE yields adjacent string literals that the compiler joins. CORE_TABLE(float,
    // TNearestInterpolator) becomes "Mirren::Core::TLookupTable<float,
    // Mirren::Core::TNearestInterpolator<float, float>>", and the ">" after the macro closes the
    // outer template.
    std::vector<SRegisteredClass> classes = {
        // Constants.
        Registered<CConstantFunction, IFunction>("Mirren::Math::CConstantFunction"),
        Registered<CConstantBinaryFunction, IBinaryFunction>(
            "Mirren::Math::CConstantBinaryFunction"),
        Registered<CConstant, IConstant>("Mirren::Math::CConstant"),
        // Combinations and compositions.
        Registered<CConstantsCombination, IConstant>("Mirren::Math::CConstantsCombination"),
        Registered<CFunctionsCombination, IFunction>("Mirren::Math::CFunctionsCombination"),
        Registered<CBinaryFunctionsCombination, IBinaryFunction>(
            "Mirren::Math::CBinaryFunctionsCombination"),
        Registered<CConstantComposition, IConstant>("Mirren::Math::CConstantComposition"),
        Registered<CBinaryFunctionComposition, IBinaryFunction>(
            "Mirren::Math::CBinaryFunctionComposition"),
        // Aggregates.
        Registered<CFunctionsComposition, IFunction>("Mirren::Math::CFunctionsComposition"),
        Registered<RegisteredClassesSum, IFunction>(
            "Mirren::Math::TFunctionsOperation<&Mirren::Math::FunctionsLibrary::Sum>"),
        Registered<RegisteredClassesProduct, IFunction>(
            "Mirren::Math::TFunctionsOperation<&Mirren::Math::FunctionsLibrary::Product>"),
        Registered<RegisteredClassesDifference, IFunction>(
            "Mirren::Math::TFunctionsOperation<&Mirren::Math::FunctionsLibrary::Difference>"),
        Registered<RegisteredClassesDivision, IFunction>(
            "Mirren::Math::TFunctionsOperation<&Mirren::Math::FunctionsLibrary::Division>"),
        // Conditional functions, outside the namespace.
        Registered<CConstantsIf, IConstant>("CConstantsIf"),
        Registered<CFunctionsIf, IFunction>("CFunctionsIf"),
        Registered<CBinaryFunctionsIf, IBinaryFunction>("CBinaryFunctionsIf"),
        // Sampled curves, one per table type, and the ring curves.
        Registered<CNearestFloatCurve, IFunction>(
            "Mirren::Math::TLUTFunction<" CORE_TABLE(float, TNearestInterpolator) ">"),
        Registered<CLinearFloatCurve, IFunction>(
            "Mirren::Math::TLUTFunction<" CORE_TABLE(float, TLinearInterpolator) ">"),
        Registered<CSplineFloatCurve, IFunction>(
            "Mirren::Math::TLUTFunction<" CORE_TABLE(float, TConstrainedSplineInterpolator) ">"),
        Registered<CNearestDoubleCurve, IFunction>(
            "Mirren::Math::TLUTFunction<" CORE_TABLE(double, TNearestInterpolator) ">"),
        Registered<CLinearDoubleCurve, IFunction>(
            "Mirren::Math::TLUTFunction<" CORE_TABLE(double, TLinearInterpolator) ">"),
        Registered<CSplineDoubleCurve, IFunction>(
            "Mirren::Math::TLUTFunction<" CORE_TABLE(double, TConstrainedSplineInterpolator) ">"),
        Registered<CNearestFloatRing, IFunction>(
            "Mirren::Math::TCircularLUTFunction<" CORE_TABLE(float, TNearestInterpolator) ">"),
        Registered<CLinearFloatRing, IFunction>(
            "Mirren::Math::TCircularLUTFunction<" CORE_TABLE(float, TLinearInterpolator) ">"),
        Registered<CSplineFloatRing, IFunction>("Mirren::Math::TCircularLUTFunction<" CORE_TABLE(
            float, TConstrainedSplineInterpolator) ">"),
        Registered<CSplineDoubleRing, IFunction>("Mirren::Math::TCircularLUTFunction<" CORE_TABLE(
            double, TConstrainedSplineInterpolator) ">"),
        Registered<CDeprecatedSplineFloatRing, IFunction>(
            "Mirren::Math::TDeprecatedCircularLUTFunction<" CORE_TABLE(
                float, TConstrainedSplineInterpolator) ">"),
        // Proxies.
        Registered<CFunctionProxy, IFunction>("Mirren::Math::CFunctionProxy"),
        Registered<CBinaryFunctionProxy, IBinaryFunction>("Mirren::Math::CBinaryFunctionProxy"),
        Registered<CFunctionMTRefCountProxy, IFunction>("Mirren::Math::CFunctionMTRefCountProxy"),
        // Swept histories.
        Registered<CSweptValues, IFunction>("Mirren::Math::CSweptValues"),
        Registered<CSweptCurvesFunction, IBinaryFunction>("Mirren::Math::CSweptCurvesFunction"),
    };
    // The library lists already carry the name, the pair and the table check of each class, so
    // only the creation check has to be added.
    for (const SLibraryCurve& curve : GetLibraryCurves())
    {
        // The library curves are created as IFunction without exception, so one instantiation
        // serves them all.
        classes.push_back({curve.className, curve.registeredPair, curve.expectIdsInTable,
                           &CreatedTypeId<IFunction>});
    }
    // The same for the surfaces, whose objects have to be created, cast and deleted as
    // IBinaryFunction.
    for (const SLibrarySurface& surface : GetLibrarySurfaces())
    {
        classes.push_back({surface.className, surface.registeredPair, surface.expectIdsInTable,
                           &CreatedTypeId<IBinaryFunction>});
    }
    return classes;
}

// The list is built on the first call and then shared by the tests. Building it inside a function
// rather than as a global keeps it from running before main, when other static data it reads might
// not be initialised yet. Callers get a const reference that stays valid for the rest of the run.
[[nodiscard]] const std::vector<SRegisteredClass>& GetRegisteredClasses()
{
    static const std::vector<SRegisteredClass> classes = MakeRegisteredClasses();
    return classes;
}

// Tells whether the table registers the class for this very interface. The test of refused
// requests uses it to decide which requests must fail.
[[nodiscard]] bool IsInTable(const char* classId, const char* interfaceId)
{
    const std::vector<SRegisteredId>& rows = GetRegisteredIds();
    return std::any_of(rows.begin(), rows.end(),
                       [&](const SRegisteredId& row)
                       {
                           // Both ids must stand in the same row. Finding the class id in one row
                           // and the interface id in another says nothing about the pair.
                           return row.kind == RegisteredIdKind::Factory && row.classId == classId &&
                                  row.interfaceId == interfaceId;
                       });
}

// Goes from the built classes to the table, one class at a time, so that a failure names the class
// concerned.
TEST(MathRegisteredClassesTest, EveryClassCarriesItsTableIdsAndIsCreatable)
{
    for (const SRegisteredClass& registered : GetRegisteredClasses())
    {
        SCOPED_TRACE(registered.className);
        // Compares the ids in the C++ type with the table row; the next call goes on to the
        // registration itself.
        registered.expectIdsInTable(registered.className);
        // The tab prefix selects no row, which leaves the single named class to be matched with
        // its single pair.
        ExpectRegisteredAndCreatable(kNoClassNamePrefix, {registered.className}, {registered.pair});
    }
}

// The template families are selected in the table by their name prefix: a row of a family that
// is not built here would be a stored id that nothing can create.
TEST(MathRegisteredClassesTest, TheTableListsNoClassOfAFamilyBeyondTheBuiltOnes)
{
    // The counts are kept by hand and add up to 68. The other 17 classes of the list belong to no
    // template family and are not covered by this test. A new member of a family needs its count
    // raised here.
    const struct
    {
        // Matched from the start of the name and ended by the bracket, so similar families stay
        // apart: "TFunction<" does not take in "TFunctionsOperation<", nor does
        // "TCircularLUTFunction<" take in the deprecated ring.
        std::string_view prefix;
        // Expected both as the number of table rows and as the number of entries in the built
        // list.
        size_t count;
    } kFamilies[] = {
        {"Mirren::Math::TFunction<", 31},
        {"Mirren::Math::TBinaryFunction<", 22},
        {"Mirren::Math::TFunctionsOperation<", 4},
        {"Mirren::Math::TLUTFunction<", 6},
        {"Mirren::Math::TCircularLUTFunction<", 4},
        {"Mirren::Math::TDeprecatedCircularLUTFunction<", 1},
    };
    const std::vector<SRegisteredClass>& classes = GetRegisteredClasses();
    for (const auto& family : kFamilies)
    {
        SCOPED_TRACE(std::string(family.prefix));
        size_t tableRows = 0;
        for (const SRegisteredId& row : GetRegisteredIds())
        {
            // Rows of other kinds or other families are passed over before counting, so tableRows
            // holds only the factories of this family.
            if (row.kind != RegisteredIdKind::Factory || !row.className.starts_with(family.prefix))
                continue;
            ++tableRows;
            SCOPED_TRACE(row.className);
            EXPECT_TRUE(std::any_of(classes.begin(), classes.end(),
                                    [&row](const SRegisteredClass& registered)
                                    {
                                        // The ids are compared along with the name: a row with a
                                        // known name but a foreign class or interface id counts as
                                        // not built.
                                        return registered.className == row.className &&
                                               row.classId == registered.pair.classId &&
                                               row.interfaceId == registered.pair.interfaceId;
                                    }));
        }
        // Catches rows that are missing from the table. The loop above checks only the rows it
        // finds and would accept an empty family.
        EXPECT_EQ(tableRows, family.count);
        // Counts the built side as well, so a class missing from both sides is still noticed.
        // count_if returns a signed number, hence the cast of the unsigned count.
        EXPECT_EQ(std::count_if(classes.begin(), classes.end(),
                                [&family](const SRegisteredClass& registered)
                                { return registered.className.starts_with(family.prefix); }),
                  static_cast<std::ptrdiff_t>(family.count));
    }
    // No entry written out by hand starts with either library prefix. These sizes, together with
    // the family counts, therefore show that each library entry carries its family's prefix.
    EXPECT_EQ(GetLibraryCurves().size(), 31u);
    EXPECT_EQ(GetLibrarySurfaces().size(), 22u);
}

// Stored data names an object by its type id, so the id an object reports must be the one that
// creates it. Otherwise something written under that id could not be created again.
TEST(MathRegisteredClassesTest, CreatedObjectsNameTheirRegistrationByTheirTypeId)
{
    for (const SRegisteredClass& registered : GetRegisteredClasses())
    {
        SCOPED_TRACE(registered.className);
        // The function pointer creates the object under the interface it was instantiated for. A
        // failed creation arrives here as the placeholder text and fails the comparison.
        EXPECT_EQ(registered.createdTypeId(registered.pair.classId), registered.pair.classId);
    }
}

// Ids are compared byte for byte, and a class answers only for the interfaces it is registered
// with: anything else creates nothing.
TEST(MathRegisteredClassesTest, OtherInterfacesAndOtherLetterCaseCreateNothing)
{
    // Each class is tried with all three, including interfaces it has nothing to do with. For 85
    // classes that makes 255 requests with the altered id.
    const char* const kInterfaceIds[] = {IConstant::kInterfaceId, IFunction::kInterfaceId,
                                         IBinaryFunction::kInterfaceId};
    for (const SRegisteredClass& registered : GetRegisteredClasses())
    {
        const char* const classId = registered.pair.classId;
        // Made once per class and kept in a named string, because c_str() is used in each pass of
        // the inner loop.
        const std::string miscased = MiscasedId(classId);
        for (const char* const interfaceId : kInterfaceIds)
        {
            SCOPED_TRACE(registered.className + " as " + interfaceId);
            // Must fail for the registered interface too; that is the case which shows that letter
            // case alone is enough for a refusal.
            EXPECT_EQ(Mirren::Runtime::CreateObject(miscased.c_str(), interfaceId), nullptr);
            // The table decides and not the entry's own pair, so a class registered for several
            // interfaces would be exempt for each of them.
            if (!IsInTable(classId, interfaceId))
            {
                EXPECT_EQ(Mirren::Runtime::CreateObject(classId, interfaceId), nullptr);
            }
        }
    }
}

// Checks what a proxy or history does straight after creation, before anything has been assigned
// to it. Code that creates one by id meets exactly this state.
TEST(MathRegisteredClassesTest, ProxiesAndHistoriesAreCreatedInTheirDefaultState)
{
    const std::unique_ptr<IFunction> curve = CreateById<IFunction>(CFunctionProxy::kClassId);
    ASSERT_NE(curve, nullptr);
    EXPECT_STREQ(curve->GetTypeId(), CFunctionProxy::kClassId);
    // Without an assigned curve this proxy passes its argument through, so -2.5 comes back as
    // -2.5. The negative, fractional argument tells this apart from a constant zero or an absolute
    // value.
    EXPECT_EQ(curve->Evaluate(-2.5), -2.5);

    const std::unique_ptr<IBinaryFunction> surface =
        CreateById<IBinaryFunction>(CBinaryFunctionProxy::kClassId);
    ASSERT_NE(surface, nullptr);
    EXPECT_STREQ(surface->GetTypeId(), CBinaryFunctionProxy::kClassId);
    // The result is the mean of the two arguments, (1 + 4) / 2 = 2.5. Unequal arguments are
    // needed, since with equal ones the mean could not be told from either of them.
    EXPECT_EQ(surface->Evaluate(1.0, 4.0), 2.5);

    const std::unique_ptr<IFunction> shared =
        CreateById<IFunction>(CFunctionMTRefCountProxy::kClassId);
    ASSERT_NE(shared, nullptr);
    EXPECT_STREQ(shared->GetTypeId(), CFunctionMTRefCountProxy::kClassId);
    // The held function can be asked for only through the concrete class. The pointer borrows the
    // object, which shared still owns.
    const auto* const proxy = dynamic_cast<const CFunctionMTRefCountProxy*>(shared.get());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetFunction(), nullptr);
    // Unlike the curve proxy above, this one gives zero while it holds no function; the argument
    // 7.0 rules out that it merely passes its argument through.
    EXPECT_EQ(shared->Evaluate(7.0), 0.0);

    const auto values = CreateById<IFunction>(CSweptValues::kClassId);
    // dynamic_cast turns a null pointer into null, so this one assertion covers both a failed
    // creation and an object of another class, before values is dereferenced.
    ASSERT_NE(dynamic_cast<CSweptValues*>(values.get()), nullptr);
    EXPECT_STREQ(values->GetTypeId(), CSweptValues::kClassId);
    // A history without content evaluates to zero.
    EXPECT_EQ(values->Evaluate(0.0), 0.0);

    const auto curves = CreateById<IBinaryFunction>(CSweptCurvesFunction::kClassId);
    ASSERT_NE(dynamic_cast<CSweptCurvesFunction*>(curves.get()), nullptr);
    EXPECT_STREQ(curves->GetTypeId(), CSweptCurvesFunction::kClassId);
    // The arguments are neither zero nor equal, so the expected zero cannot come from passing one
    // of them through.
    EXPECT_EQ(curves->Evaluate(-1.0, 5.0), 0.0);
}

// id with the character at index replaced by another one that keeps the shape of an id.
[[nodiscard]] std::string WithCharacterChanged(const char* id, std::size_t index, char character)
{
    // Works on a copy, so the class's own id constant stays as it is. at() throws for an index
    // beyond the end, which fails the test instead of writing outside the string.
    std::string changed(id);
    changed.at(index) = character;
    return changed;
}

// Varies one side of the request at a time and keeps the other valid, so each refusal can be
// traced to one cause. Besides the altered ids, some cases pair two valid ids that do not belong
// together.
TEST(MathRegisteredClassesTest, IdsThatDifferInOneCharacterCreateNothing)
{
    const std::string interfaceId = IFunction::kInterfaceId;
    // Finds the group by its text and steps to its fourth character. If the text were missing,
    // npos + 3 would wrap round to 2, a valid index but the wrong one; the last check of this test
    // guards against that.
    const std::size_t lowerCaseC = interfaceId.find("421c") + 3;
    // Index 0 is the opening brace, so index 1 is the first digit and 36 the last one, with the
    // closing brace at 37. The altered ids thus keep the usual shape, and a refusal cannot be put
    // down to a malformed id.
    const struct
    {
        const char* name;
        // Both ids are owned strings, because the altered ones are temporaries that a plain
        // pointer would outlive.
        std::string classId;
        std::string interfaceId;
    } kCases[] = {
        {"class id, first digit", WithCharacterChanged(CFunctionMTRefCountProxy::kClassId, 1, '4'),
         interfaceId},
        {"class id, last digit", WithCharacterChanged(CFunctionMTRefCountProxy::kClassId, 36, '5'),
         interfaceId},
        {"class id, letter case", MiscasedId(CFunctionMTRefCountProxy::kClassId), interfaceId},
        {"interface id, the lower-case c", CFunctionMTRefCountProxy::kClassId,
         WithCharacterChanged(IFunction::kInterfaceId, lowerCaseC, 'C')},
        {"interface id, first digit", CFunctionMTRefCountProxy::kClassId,
         WithCharacterChanged(IFunction::kInterfaceId, 1, 'F')},
        {"interface id of surfaces", CFunctionMTRefCountProxy::kClassId,
         IBinaryFunction::kInterfaceId},
        {"curve proxy, letter case", MiscasedId(CFunctionProxy::kClassId), interfaceId},
        {"surface proxy, letter case", MiscasedId(CBinaryFunctionProxy::kClassId),
         IBinaryFunction::kInterfaceId},
        {"surface proxy as a curve", CBinaryFunctionProxy::kClassId, interfaceId},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mirren::Runtime::CreateObject(c.classId.c_str(), c.interfaceId.c_str()), nullptr);
    }
    // Confirms that the index used above points to the lower-case c. Otherwise the case with 'C'
    // would have replaced some other character and shown nothing about letter case.
    EXPECT_EQ(interfaceId.at(lowerCaseC), 'c');
}

// Follows one object through the factory's deletion. The refused request comes first, while the
// test still owns the object, and only then is it handed over.
TEST(MathRegisteredClassesTest, TheFactoryDeletesOnlyThroughTheRegisteredInterface)
{
    using Factory = Mirren::Runtime::TObjectFactory<CSweptValues, IFunction>;
    // Succeeds only if the registration was made with exactly this class and interface; a lookup
    // that finds nothing also ends as null. The pointer is borrowed and is not deleted here.
    const auto* const factory = dynamic_cast<const Factory*>(
        Mirren::Runtime::GetObjectFactory(CSweptValues::kClassId, IFunction::kInterfaceId));
    ASSERT_NE(factory, nullptr);
    auto created = CreateById<IFunction>(CSweptValues::kClassId);
    // get() leaves the ownership with created, because a refused request must leave the object
    // alive for the next line.
    EXPECT_FALSE(factory->DestroyObject(IBinaryFunction::kInterfaceId, created.get()));
    // release() gives up ownership, since the factory now deletes the object. With get() the
    // unique_ptr would delete it a second time at the end of the test.
    EXPECT_TRUE(factory->DestroyObject(IFunction::kInterfaceId, created.release()));
    // Deleting null under the registered interface counts as success, so the result reports
    // whether the interface was accepted and not whether an object existed.
    EXPECT_TRUE(factory->DestroyObject(IFunction::kInterfaceId, nullptr));
}

} // namespace
