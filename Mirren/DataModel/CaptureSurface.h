// The surface value of the data model: a function of two variables with its description, used on
// its owner's thread.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/GenericCaptureObject.h"
#include "Mirren/DataModel/SurfaceInfo.h"

namespace Mirren::DataModel
{
// Compiled once, in CaptureSurface.cpp.
extern template class TCaptureObject<
    Objects::IConstSurfaceInfo, Objects::CSurfaceInfo, Core::CEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

// A single-thread surface. Surfaces are compared by identity: setting another function object is
// a change even when it computes the same surface, and the value then holds a clone of it.
class CCaptureSurface : public TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, Core::CEventProvider>
{
public:
    // Starts with a copy of the description's default surface (a constant 0).
    CCaptureSurface();
    // Starts with surface itself, not a copy: owned when takeOwnership is set, otherwise borrowed
    // (the caller keeps it alive until the value changes or is destroyed). A null surface starts
    // with the copy of the description's default.
    CCaptureSurface(const Math::IBinaryFunction* surface, bool takeOwnership);
    CCaptureSurface(const CCaptureSurface&) = delete;
    CCaptureSurface& operator=(const CCaptureSurface&) = delete;

    // A copy of the description's name: a surface has no text form.
    [[nodiscard]] const char* GetValueAsText() const override;
    // Does nothing: a surface cannot be typed.
    void SetValueFromText(const char* text) override;

    ~CCaptureSurface() override;
};

} // namespace Mirren::DataModel::Objects
