// The curve value of the data model: a function of one variable with its description, used on
// its owner's thread.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/GenericCaptureObject.h"

namespace Mirren::DataModel
{
// Compiled once, in CaptureCurve.cpp.
extern template class TCaptureObject<
    Objects::IConstCurveInfo, Objects::CCurveInfo, Core::CEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

// A single-thread curve. Curves are compared by identity: setting another function object is a
// change even when it computes the same curve, and the value then holds a clone of it.
class CCaptureCurve : public TCaptureObject<IConstCurveInfo, CCurveInfo, Core::CEventProvider>
{
public:
    // Starts with its own clone of the identity curve, y = x.
    CCaptureCurve();
    // Starts with curve itself, not a copy: owned when takeOwnership is set, otherwise borrowed
    // (the caller keeps it alive until the value changes or is destroyed). A null curve starts
    // with the identity curve.
    CCaptureCurve(const Math::IFunction* curve, bool takeOwnership);
    CCaptureCurve(const CCaptureCurve&) = delete;
    CCaptureCurve& operator=(const CCaptureCurve&) = delete;

    // A copy of the description's name: a curve has no text form.
    [[nodiscard]] const char* GetValueAsText() const override;
    // Does nothing: a curve cannot be typed.
    void SetValueFromText(const char* text) override;

    ~CCaptureCurve() override;
};

} // namespace Mirren::DataModel::Objects
