// The custom property that several threads of a plug-in share: writes and gestures run inside a
// lock its creator shares among a group of values, and every event is thread-safe.
#pragma once

#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/GenericCaptureObject.h"
#include "Mirren/System/MTEventProvider.h"

namespace Mirren::DataModel
{
// Compiled once, in MTCaptureCustomProperty.cpp.
extern template class TCaptureObject<
    Objects::IConstCustomPropertyInfo, Objects::CCustomPropertyInfo, System::CMTEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

// A multi-threaded custom property. It starts with a copy of the empty property value. Values
// are compared with their IsEqual: a set stores a clone only when the value differs from the
// held one. Unlike the single-thread property it has no load handler.
//
// lock (not owned, may be null) must outlive the property. SetValue and the gesture bracket run
// inside it, their listeners included, and so does GetValueAsText. GetValue takes no lock: the
// object it gives stays valid only while no other thread sets the value, so a reader of another
// thread holds the lock from the read to the end of its use.
class CMTCaptureCustomProperty
    : public TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, System::CMTEventProvider>
{
public:
    explicit CMTCaptureCustomProperty(Core::ILock* lock);
    CMTCaptureCustomProperty(const CMTCaptureCustomProperty&) = delete;
    CMTCaptureCustomProperty& operator=(const CMTCaptureCustomProperty&) = delete;

    // A copy of the description's name: a property has no text form here.
    [[nodiscard]] const char* GetValueAsText() const override;
    // Does nothing: a property cannot be typed.
    void SetValueFromText(const char* text) override;

    ~CMTCaptureCustomProperty() override;
};

} // namespace Mirren::DataModel::Objects
