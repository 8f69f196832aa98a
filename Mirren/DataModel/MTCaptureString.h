// The text value that several threads of a plug-in share: writes and gestures run inside a lock
// its creator shares among a group of values, and every event is thread-safe.
#pragma once

#include "Mirren/DataModel/GenericCaptureObject.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/System/MTEventProvider.h"

namespace Mirren::DataModel
{
// Compiled once, in MTCaptureString.cpp.
extern template class TCaptureObject<
    Objects::IConstStringInfo, Objects::CStringInfo, System::CMTEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

// A multi-threaded string. It starts with its description's default text (""); the value is an
// owned copy of the last text set, and a null text is a value of its own, different from "".
//
// lock (not owned, may be null) must outlive the string. SetValue and the gesture bracket run
// inside it, their listeners included, and so does GetValueAsText's copy. GetValue takes no
// lock: the text it gives stays valid only while no other thread sets the value, so a reader of
// another thread holds the lock from the read to the end of its use.
class CMTCaptureString
    : public TCaptureObject<IConstStringInfo, CStringInfo, System::CMTEventProvider>
{
public:
    explicit CMTCaptureString(Core::ILock* lock);
    CMTCaptureString(const CMTCaptureString&) = delete;
    CMTCaptureString& operator=(const CMTCaptureString&) = delete;

    // A copy of the text ("" while the value is null), taken inside the lock, that the caller
    // releases with delete[].
    [[nodiscard]] const char* GetValueAsText() const override;
    // Sets the text as it is.
    void SetValueFromText(const char* text) override;

    // Stores a copy of text without notifying anybody and without the lock.
    virtual void StoreText(const char* text);

    ~CMTCaptureString() override;

protected:
    // An equal text reaches neither the holder nor the value-changed event.
    void StoreValue(const char* text) override;
};

} // namespace Mirren::DataModel::Objects
