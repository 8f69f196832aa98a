// The surface value that several threads of a plug-in share: writes and gestures run inside a
// lock its creator shares among a group of values, and every event is thread-safe.
#pragma once

#include "Mirren/DataModel/GenericCaptureObject.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/System/MTEventProvider.h"

namespace Mirren::DataModel
{
// Compiled once, in MTCaptureSurface.cpp.
extern template class TCaptureObject<
    Objects::IConstSurfaceInfo, Objects::CSurfaceInfo, System::CMTEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

// A multi-threaded surface. It starts with a copy of its description's default surface (a
// constant 0). Surfaces are compared by identity: setting another function object is a change
// even when it computes the same surface, and the value then holds a clone of it.
//
// lock (not owned, may be null) must outlive the surface. SetValue and the gesture bracket run
// inside it, their listeners included, and so does GetValueAsText. GetValue takes no lock: the
// surface it gives stays valid only while no other thread sets the value, so a reader of another
// thread holds the lock from the read to the end of its use.
class CMTCaptureSurface
    : public TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, System::CMTEventProvider>
{
public:
    explicit CMTCaptureSurface(Core::ILock* lock);
    CMTCaptureSurface(const CMTCaptureSurface&) = delete;
    CMTCaptureSurface& operator=(const CMTCaptureSurface&) = delete;

    // A copy of the description's name: a surface has no text form.
    [[nodiscard]] const char* GetValueAsText() const override;
    // Does nothing: a surface cannot be typed.
    void SetValueFromText(const char* text) override;

    ~CMTCaptureSurface() override;
};

} // namespace Mirren::DataModel::Objects
