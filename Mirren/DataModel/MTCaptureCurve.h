// The curve value that several threads of a plug-in share: writes and gestures run inside a lock
// its creator shares among a group of values, and every event is thread-safe.
#pragma once

#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/GenericCaptureObject.h"
#include "Mirren/System/MTEventProvider.h"

namespace Mirren::DataModel
{
// Compiled once, in MTCaptureCurve.cpp.
extern template class TCaptureObject<
    Objects::IConstCurveInfo, Objects::CCurveInfo, System::CMTEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

// A multi-threaded curve. It starts with its own clone of the identity curve, y = x. Curves are
// compared by identity: setting another function object is a change even when it computes the
// same curve, and the value then holds a clone of it.
//
// lock (not owned, may be null) must outlive the curve. SetValue and the gesture bracket run
// inside it, their listeners included, and so does GetValueAsText. GetValue takes no lock: the
// curve it gives stays valid only while no other thread sets the value, so a reader of another
// thread holds the lock from the read to the end of its use.
class CMTCaptureCurve : public TCaptureObject<IConstCurveInfo, CCurveInfo, System::CMTEventProvider>
{
public:
    explicit CMTCaptureCurve(Core::ILock* lock);
    CMTCaptureCurve(const CMTCaptureCurve&) = delete;
    CMTCaptureCurve& operator=(const CMTCaptureCurve&) = delete;

    // A copy of the description's name: a curve has no text form.
    [[nodiscard]] const char* GetValueAsText() const override;
    // Does nothing: a curve cannot be typed.
    void SetValueFromText(const char* text) override;

    ~CMTCaptureCurve() override;
};

} // namespace Mirren::DataModel::Objects
