// The aggregates and the conditional functions are registered under the ids that stored data
// uses, and each registration creates its class.
#include "Mirren/Math/BinaryFunctionsIf.h"
#include "Mirren/Math/ConstantsIf.h"
#include "Mirren/Math/FunctionsComposition.h"
#include "Mirren/Math/FunctionsIf.h"
#include "Mirren/Math/FunctionsOperation.h"

#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

#include <string_view>

namespace
{

using Mirren::Math::CFunctionsComposition;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IConstant;
using Mirren::Math::IFunction;
using Mirren::Math::TFunctionsOperation;
using Mirren::Testing::ExpectIdsInTable;
using Mirren::Testing::ExpectRegisteredAndCreatable;
using Mirren::Testing::RegisteredPair;

namespace Library = Mirren::Math::FunctionsLibrary;

using Sum = TFunctionsOperation<&Library::Sum>;
using Product = TFunctionsOperation<&Library::Product>;
using Difference = TFunctionsOperation<&Library::Difference>;
using Division = TFunctionsOperation<&Library::Division>;

// Only the four operation rows start with this text. The composition's class name does not, so the
// test below has to name it as an extra.
constexpr std::string_view kOperationPrefix = "Mirren::Math::TFunctionsOperation<";

// Each class is first matched with its own table row by exact name, then all five are checked
// together through the selection by prefix and extra name.
TEST(MathRegisteredAggregateClassesTest, AggregatesCarryTheTableIdsAndAreCreatable)
{
    ExpectIdsInTable<CFunctionsComposition, IFunction>("Mirren::Math::CFunctionsComposition");
    // The template argument is part of the stored class name, so each operation is a class of its
    // own with its own row. The compiler cannot tie the string to the alias: both have to name the
    // same operation.
    ExpectIdsInTable<Sum, IFunction>(
        "Mirren::Math::TFunctionsOperation<&Mirren::Math::FunctionsLibrary::Sum>");
    ExpectIdsInTable<Product, IFunction>(
        "Mirren::Math::TFunctionsOperation<&Mirren::Math::FunctionsLibrary::Product>");
    ExpectIdsInTable<Difference, IFunction>(
        "Mirren::Math::TFunctionsOperation<&Mirren::Math::FunctionsLibrary::Difference>");
    ExpectIdsInTable<Division, IFunction>(
        "Mirren::Math::TFunctionsOperation<&Mirren::Math::FunctionsLibrary::Division>");
    // The pairs cover what the prefix and the extra name select: four operations and the
    // composition. An operation added to the table needs its pair in this list as well.
    ExpectRegisteredAndCreatable(kOperationPrefix, {"Mirren::Math::CFunctionsComposition"},
                                 {RegisteredPair<CFunctionsComposition, IFunction>(),
                                  RegisteredPair<Sum, IFunction>(),
                                  RegisteredPair<Product, IFunction>(),
                                  RegisteredPair<Difference, IFunction>(),
                                  RegisteredPair<Division, IFunction>()});
}

// One conditional class per interface: constants, curves and surfaces. They share no name prefix
// that the selection could use, so each is selected by its full name.
TEST(MathRegisteredAggregateClassesTest, ConditionalFunctionsCarryTheTableIdsAndAreCreatable)
{
    // These classes live in the global namespace, so their table names carry no qualifier and no
    // using declaration above brings them in.
    ExpectIdsInTable<CConstantsIf, IConstant>("CConstantsIf");
    ExpectIdsInTable<CFunctionsIf, IFunction>("CFunctionsIf");
    ExpectIdsInTable<CBinaryFunctionsIf, IBinaryFunction>("CBinaryFunctionsIf");
    // The table's fields are separated by tabs, so no class name starts with one: only the rows
    // named exactly are selected.
    ExpectRegisteredAndCreatable("\t", {"CConstantsIf", "CFunctionsIf", "CBinaryFunctionsIf"},
                                 {RegisteredPair<CConstantsIf, IConstant>(),
                                  RegisteredPair<CFunctionsIf, IFunction>(),
                                  RegisteredPair<CBinaryFunctionsIf, IBinaryFunction>()});
}

} // namespace
