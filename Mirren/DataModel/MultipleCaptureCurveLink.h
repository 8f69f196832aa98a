// The multiple curve link: several curves combined into one (their sum, difference, product or
// quotient) that is written to several curves.
#pragma once

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/MultipleCaptureObjectLink.h"
#include "Mirren/Math/NFunctionsAggregate.h"

#include <memory>

namespace Mirren::Math
{
class IFunction;
}

namespace Mirren::DataModel::Objects
{

using MultipleCurveLinkSource = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
using MultipleCurveLinkTarget = TICaptureObject<const Math::IFunction&, IConstCurveInfo>;
using CurveCombiner = Math::TNFunctionsAggregate<Math::IFunction>;

// The targets receive the combiner holding clones of the sources' curves in source order, and
// keep their own copies of it; the combiner is emptied after each update. The changed source
// itself is not written.
//
// Owned by whoever created it; it never owns its ends. Single thread, like every link.
class CMultipleCaptureCurveLink
    : public TMultipleCaptureObjectLink<MultipleCurveLinkSource, MultipleCurveLinkTarget>
{
public:
    // Disabled, with no ends, combining by a sum.
    CMultipleCaptureCurveLink();
    CMultipleCaptureCurveLink(const CMultipleCaptureCurveLink&) = delete;
    CMultipleCaptureCurveLink& operator=(const CMultipleCaptureCurveLink&) = delete;

    // Combines with a copy of prototype's class (its entries are dropped); the caller keeps the
    // prototype. Re-synchronises a running link.
    void SetCombiner(const CurveCombiner& prototype);
    // The combiner in use, empty between updates.
    [[nodiscard]] const CurveCombiner& GetCombiner() const noexcept { return *combiner; }

    ~CMultipleCaptureCurveLink() override;

protected:
    void Update(MultipleCurveLinkSource* changedSource) override;

private:
    std::unique_ptr<CurveCombiner> combiner;
};

// A new combiner, owned by the caller, for a skin word: "+" the sum, "-" the difference, "*" the
// product, "/" the quotient, folding the curves in source order; null for a null or other word
// (the link then keeps its sum).
[[nodiscard]] CurveCombiner* CreateCurveCombiner(const char* word);

} // namespace Mirren::DataModel::Objects
