// The parametrized functions: trees built by hand as the formula builders build them, with their
// parameter objects listed by name, then set by name afterwards; the lists never own anything.
#include "Mirren/Math/ParametrizedFunction.h"

#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Math/BinaryFunctionProxy.h"
#include "Mirren/Math/BinaryFunctionsCombination.h"
#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/ConstantsCombination.h"
#include "Mirren/Math/FunctionProxy.h"
#include "Mirren/Math/FunctionsCombination.h"
#include "Mirren/Math/LibraryFunction.h"

#include "ProbeFunctions.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{

using Mirren::Containers::IConstValueIterator;
using Mirren::Math::CBinaryFunctionProxy;
using Mirren::Math::CBinaryFunctionsCombination;
using Mirren::Math::CConstant;
using Mirren::Math::CConstantBinaryFunction;
using Mirren::Math::CConstantFunction;
using Mirren::Math::CConstantsCombination;
using Mirren::Math::CFunctionProxy;
using Mirren::Math::CFunctionsCombination;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IConstant;
using Mirren::Math::IFunction;
using Mirren::Math::TBinaryFunction;
using Mirren::Math::TFunction;
using Mirren::Math::TParametrizedFunction;
using Mirren::Math::Testing::CProbeCurve;
using Mirren::Math::Testing::SProbeCounters;

namespace ParametrizedFunctionLibrary = Mirren::Math::FunctionsLibrary;

using ParametrizedFunctionIdentity = TFunction<&ParametrizedFunctionLibrary::Identity>;
using ParametrizedFunctionSquare = TFunction<&ParametrizedFunctionLibrary::Square>;
using ParametrizedFunctionSum = TBinaryFunction<&ParametrizedFunctionLibrary::Sum>;
using ParametrizedFunctionProduct = TBinaryFunction<&ParametrizedFunctionLibrary::Product>;
using ParametrizedFunctionDifference = TBinaryFunction<&ParametrizedFunctionLibrary::Difference>;

// Builds small expression trees by hand, registers their parameter objects by name, then changes
// the parameters and evaluates the tree through GetFunction. The lists in TParametrizedFunction
// hold raw pointers only; SetFunction hands over the root, and the tree deletes the parameter
// objects. Names are added while the tree is built and set afterwards, which reaches every object
// listed under the name. ParametrizedFunctionNames takes ownership of the iterator it is given and
// copies the names, so they outlive it.
[[nodiscard]] std::set<std::string>
ParametrizedFunctionNames(IConstValueIterator<const char*>* created)
{
    const std::unique_ptr<IConstValueIterator<const char*>> names(created);
    std::set<std::string> result;
    for (names->First(); !names->IsDone(); names->Next())
        result.insert(names->GetCurrent());
    return result;
}

// a * x + a + b, as a curve.
struct SLinearCurve
{
    TParametrizedFunction<IFunction> parametrized;
    // The two occurrences of a are separate objects because each combination deletes its own
    // operands. One object used in both places would be deleted twice.
    CConstantFunction* a1 = new CConstantFunction;
    CConstantFunction* a2 = new CConstantFunction;
    CConstantFunction* b = new CConstantFunction;

    SLinearCurve()
    {
        // Repeating a name is allowed and adds another object to it, so one SetParameter call
        // reaches both.
        EXPECT_TRUE(parametrized.AddParameter("a", a1));
        EXPECT_TRUE(parametrized.AddParameter("a", a2));
        EXPECT_TRUE(parametrized.AddParameter("b", b));
        // The final true makes the combination own its operands and its operator. From here on a1
        // belongs to ax, and ax in turn to the sum built from it.
        auto* const ax = new CFunctionsCombination(a1, new ParametrizedFunctionIdentity,
                                                   new ParametrizedFunctionProduct, true);
        auto* const axa = new CFunctionsCombination(ax, a2, new ParametrizedFunctionSum, true);
        parametrized.SetFunction(
            new CFunctionsCombination(axa, b, new ParametrizedFunctionSum, true));
    }
};

TEST(ParametrizedFunctionTest, SetParameterChangesEveryOccurrenceOfTheName)
{
    SLinearCurve curve;
    const IFunction* const function = curve.parametrized.GetFunction();
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->Evaluate(3.0), 0.0) << "parameters hold 0 until set";
    EXPECT_TRUE(curve.parametrized.SetParameter("a", 2.0));
    // The argument does not matter to a constant; the call just reads the stored value.
    EXPECT_EQ(curve.a1->Evaluate(0.0), 2.0);
    EXPECT_EQ(curve.a2->Evaluate(0.0), 2.0);
    // With a = 2 and b = 0 the result is 2 * 3 + 2 + 0 = 8. Setting b to -1 below lowers it to 7.
    EXPECT_EQ(function->Evaluate(3.0), 8.0);
    EXPECT_TRUE(curve.parametrized.SetParameter("b", -1.0));
    EXPECT_EQ(function->Evaluate(3.0), 7.0);

    // Names match exactly: another letter case or a trailing space counts as unknown. A refused
    // call leaves every parameter as it was.
    for (const char* refused : {static_cast<const char*>(nullptr), "c", "A", "a "})
    {
        SCOPED_TRACE(refused == nullptr ? "null" : refused);
        EXPECT_FALSE(curve.parametrized.SetParameter(refused, 5.0));
        EXPECT_EQ(function->Evaluate(3.0), 7.0);
    }
}

TEST(ParametrizedFunctionTest, ConstantParametersOfAConstantFormula)
{
    TParametrizedFunction<IConstant> parametrized;
    // There is no function until SetFunction is called, so callers must expect null before that.
    EXPECT_EQ(parametrized.GetFunction(), nullptr);
    auto* const first = new CConstant;
    auto* const second = new CConstant;
    EXPECT_TRUE(parametrized.AddParameter("gain", first));
    EXPECT_TRUE(parametrized.AddParameter("gain", second));
    parametrized.SetFunction(
        new CConstantsCombination(first, second, new ParametrizedFunctionProduct, true));
    EXPECT_TRUE(parametrized.SetParameter("gain", 3.0));
    // Both factors must have been set: 3 * 3 = 9, whereas a second factor left at its initial 0
    // would give 0.
    EXPECT_EQ(parametrized.GetFunction()->GetValue(), 9.0);
}

TEST(ParametrizedFunctionTest, OneCloneOfAParameterFunctionIsSharedByAllItsCalls)
{
    // f(x) - f(x), then f(x) + 2 f(x) through a second bound function.
    TParametrizedFunction<IFunction> parametrized;
    auto* const first = new CFunctionProxy;
    auto* const second = new CFunctionProxy;
    EXPECT_TRUE(parametrized.AddFunctionParameter("f", first));
    EXPECT_TRUE(parametrized.AddFunctionParameter("f", second));
    parametrized.SetFunction(
        new CFunctionsCombination(first, second, new ParametrizedFunctionSum, true));
    // Each proxy passes x through while it has no target, so the sum is 3 + 3 = 6.
    EXPECT_EQ(parametrized.GetFunction()->Evaluate(3.0), 6.0) << "unset calls are the identity";

    SProbeCounters counters;
    {
        // Lives only in this block, which proves that the parametrized function keeps a clone and
        // not the caller's object.
        const CProbeCurve bound(1.0, counters);
        EXPECT_TRUE(parametrized.SetFunctionParameter("f", &bound));
        EXPECT_NE(first->GetTarget(), &bound);
        // One clone serves both proxies, but only the first owns it. If both did, it would be
        // deleted twice.
        EXPECT_EQ(first->GetTarget(), second->GetTarget());
        EXPECT_TRUE(first->IsTargetOwned());
        EXPECT_FALSE(second->IsTargetOwned());
    }
    // The one deletion is that of bound at the end of its block. The clone shares the same
    // counters and is still alive.
    EXPECT_EQ(counters.deletions, 1) << "the caller's function, and no clone";
    EXPECT_EQ(parametrized.GetFunction()->Evaluate(3.0), 8.0);
    // Each proxy evaluates the shared clone once. Both calls give 4, hence the 8 above.
    EXPECT_EQ(counters.evaluations, 2);

    const ParametrizedFunctionSquare square;
    EXPECT_TRUE(parametrized.SetFunctionParameter("f", &square));
    // The old clone goes with the proxy that owned it, while the other proxy is only pointed at
    // the new target.
    EXPECT_EQ(counters.deletions, 2) << "the old clone, once";
    EXPECT_EQ(first->GetTarget(), second->GetTarget());
    EXPECT_EQ(parametrized.GetFunction()->Evaluate(3.0), 18.0);

    // The refusals cover an unknown name, a null name, a null function and a name listed under
    // another kind. The sum stays at 9 + 9 = 18 after all of them.
    EXPECT_FALSE(parametrized.SetFunctionParameter("g", &square));
    EXPECT_FALSE(parametrized.SetFunctionParameter(nullptr, &square));
    EXPECT_FALSE(parametrized.SetFunctionParameter("f", nullptr));
    EXPECT_FALSE(
        parametrized.SetBinaryFunctionParameter("f", ParametrizedFunctionSum::GetInstance()));
    EXPECT_EQ(parametrized.GetFunction()->Evaluate(3.0), 18.0);
}

TEST(ParametrizedFunctionTest, BinaryParameterFunctionsOfASurface)
{
    // g(x, y) + k.
    TParametrizedFunction<IBinaryFunction> parametrized;
    auto* const call = new CBinaryFunctionProxy;
    auto* const k = new CConstantBinaryFunction;
    EXPECT_TRUE(parametrized.AddBinaryFunctionParameter("g", call));
    EXPECT_TRUE(parametrized.AddParameter("k", k));
    parametrized.SetFunction(
        new CBinaryFunctionsCombination(call, k, new ParametrizedFunctionSum, true));
    // While g has no target the call yields 1.5 at (1, 2), which equals the mean of the two
    // arguments, and k still adds 0.
    EXPECT_EQ(parametrized.GetFunction()->Evaluate(1.0, 2.0), 1.5);
    EXPECT_TRUE(parametrized.SetBinaryFunctionParameter(
        "g", ParametrizedFunctionDifference::GetInstance()));
    EXPECT_TRUE(parametrized.SetParameter("k", 10.0));
    // The difference is 1 - 2 = -1, and k adds 10, which makes 9.
    EXPECT_EQ(parametrized.GetFunction()->Evaluate(1.0, 2.0), 9.0);
    // The proxy holds a clone. Owning the shared instance itself would delete an object that other
    // code still uses.
    EXPECT_NE(call->GetTarget(), ParametrizedFunctionDifference::GetInstance());
    // The name k exists, but as a constant parameter. Each kind has its own list, so it is not
    // found among the binary functions.
    EXPECT_FALSE(
        parametrized.SetBinaryFunctionParameter("k", ParametrizedFunctionSum::GetInstance()));
}

TEST(ParametrizedFunctionTest, NamesOfEachKindAreListedOnceAndEmptyNamesNever)
{
    SLinearCurve curve;
    // Listed by name but not placed in the tree, so no combination will delete it.
    auto* const proxy = new CFunctionProxy;
    EXPECT_TRUE(curve.parametrized.AddFunctionParameter("f", proxy));
    // Null and empty names and null objects are refused when they are added, so neither c nor an
    // empty name appears in the lists below.
    EXPECT_FALSE(curve.parametrized.AddParameter("", curve.b));
    EXPECT_FALSE(curve.parametrized.AddParameter(nullptr, curve.b));
    EXPECT_FALSE(curve.parametrized.AddParameter("c", nullptr));
    EXPECT_FALSE(curve.parametrized.AddBinaryFunctionParameter("", nullptr));

    EXPECT_EQ(ParametrizedFunctionNames(curve.parametrized.GetParameterNames()),
              (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(ParametrizedFunctionNames(curve.parametrized.GetFunctionParameterNames()),
              std::set<std::string>{"f"});
    EXPECT_TRUE(
        ParametrizedFunctionNames(curve.parametrized.GetBinaryFunctionParameterNames()).empty());
    EXPECT_FALSE(curve.parametrized.SetParameter("", 1.0));

    const std::unique_ptr<IConstValueIterator<const char*>> names(
        curve.parametrized.GetParameterNames());
    names->MoveToEnd();
    EXPECT_TRUE(names->IsDone());
    // Moving on from the end is harmless and stays at the end, and First makes the same iterator
    // usable again.
    names->Next();
    EXPECT_TRUE(names->IsDone());
    names->First();
    EXPECT_FALSE(names->IsDone());
    // The list still holds this pointer, so nothing may set the parameter f after this line.
    delete proxy;
}

TEST(ParametrizedFunctionTest, TheBuiltFunctionAloneDeletesTheParameterObjects)
{
    // Declared first so that it outlives every probe, as the probes count their deletions in it.
    SProbeCounters counters;
    // Stays alive past the block, so the deletions counted there cannot include the caller's own
    // object.
    const CProbeCurve bound(0.0, counters);
    {
        TParametrizedFunction<IFunction> parametrized;
        auto* const first = new CFunctionProxy;
        auto* const second = new CFunctionProxy;
        EXPECT_TRUE(parametrized.AddFunctionParameter("f", first));
        EXPECT_TRUE(parametrized.AddFunctionParameter("f", second));
        parametrized.SetFunction(
            new CFunctionsCombination(first, second, new ParametrizedFunctionSum, true));
        EXPECT_TRUE(parametrized.SetFunctionParameter("f", &bound));
        // Binding a function to proxies that had no target deletes no probe.
        EXPECT_EQ(counters.deletions, 0);
    }
    EXPECT_EQ(counters.deletions, 1) << "the clone, deleted once by the proxy that owned it";

    TParametrizedFunction<IFunction> replaced;
    replaced.SetFunction(new CProbeCurve(1.0, counters));
    replaced.SetFunction(new CProbeCurve(2.0, counters));
    // The second SetFunction deletes the curve it replaces, which adds one to the clone counted
    // above. The new curve is still alive.
    EXPECT_EQ(counters.deletions, 2);
    EXPECT_EQ(replaced.GetFunction()->Evaluate(0.0), 2.0);
}

} // namespace
