// The multiple curve link: the combiner and its member curves during an update.
#include "Mirren/DataModel/MultipleCaptureCurveLink.h"

#include "Mirren/Math/FunctionsOperation.h"

#include <cstring>

namespace Mirren::DataModel::Objects
{

namespace
{

using CurveSum = Math::TFunctionsOperation<&Math::FunctionsLibrary::Sum>;
using CurveDifference = Math::TFunctionsOperation<&Math::FunctionsLibrary::Difference>;
using CurveProduct = Math::TFunctionsOperation<&Math::FunctionsLibrary::Product>;
using CurveQuotient = Math::TFunctionsOperation<&Math::FunctionsLibrary::Division>;

// Entries given to the combiner become its own.
constexpr bool kOwnsEntries = true;

} // namespace

CMultipleCaptureCurveLink::CMultipleCaptureCurveLink()
    : combiner(std::make_unique<CurveSum>(0, kOwnsEntries))
{
}

CMultipleCaptureCurveLink::~CMultipleCaptureCurveLink() = default;

void CMultipleCaptureCurveLink::SetCombiner(const CurveCombiner& prototype)
{
    // A copy owns clones of the prototype's entries; they are dropped at once.
    combiner.reset(prototype.Copy());
    // Leaves the new combiner without entries, the state in which every update starts and ends.
    combiner->SetCount(0);
    // Pause is not checked here, so a paused link also writes its targets, unlike Resynchronize in
    // the base class.
    if (IsEnabled() && !IsTriggerOnModifyOnly())
        GuardedUpdate(nullptr);
}

// With no sources the count is 0 and the targets still receive the combiner, only without entries.
void CMultipleCaptureCurveLink::Update(MultipleCurveLinkSource* changedSource)
{
    const auto count = static_cast<int>(GetSourceCount());
    combiner->SetCount(count);
    // The combiner owns its entries, so it gets clones and each source keeps its curve. All clones
    // are taken before the first target is written; a target that is also a source therefore
    // contributes the curve it held until now.
    for (int i = 0; i < count; ++i)
        combiner->SetFunctionAt(i, GetSourceAt(static_cast<std::size_t>(i))->GetValue().Clone());
    for (MultipleCurveLinkTarget* target : GetTargets())
    {
        if (changedSource == nullptr || !IsSameValue(target, changedSource))
            target->SetValue(*combiner);
    }
    // Drops the clones only after the last SetValue, since the targets copy the combiner with its
    // entries inside that call.
    combiner->SetCount(0);
}

CurveCombiner* CreateCurveCombiner(const char* word)
{
    // strcmp must not be given null, so this test comes first.
    if (word == nullptr)
        return nullptr;
    if (std::strcmp(word, "+") == 0)
        return new CurveSum(0, kOwnsEntries);
    if (std::strcmp(word, "-") == 0)
        return new CurveDifference(0, kOwnsEntries);
    if (std::strcmp(word, "*") == 0)
        return new CurveProduct(0, kOwnsEntries);
    if (std::strcmp(word, "/") == 0)
        return new CurveQuotient(0, kOwnsEntries);
    // The whole word has to match: "++" or "+ " ends here as well.
    return nullptr;
}

} // namespace Mirren::DataModel::Objects
