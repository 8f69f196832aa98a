// The parameter that several threads of a plug-in share: writes, description changes and gestures
// run inside a lock its creator shares among a group of values, and every event is thread-safe.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/GenericCaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/MTEventProvider.h"

namespace Mirren::DataModel
{
// Compiled once, in MTCaptureParam.cpp.
extern template class TCaptureObject<
    Objects::IConstParamInfo, Objects::CParamInfo, System::CMTEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

// A multi-threaded parameter. Every set is limited to the description's range (a NaN becomes the
// maximum): there is no way to let a value leave its range. It starts as a real parameter from 0
// to 0 at 0; its creator fills the description (GetWritableInfo) and then sets the value.
//
// lock (not owned, may be null) must outlive the parameter. SetValue, the gesture bracket and
// the re-application after a description change run inside it, their listeners included, and so
// do GetValueAsText and SetValueFromText. GetValue and IsCaptured take no lock: both are atomic,
// so that the audio thread may read them. A change of the description re-applies the current
// value unchanged, so it fires nothing.
class CMTCaptureParam : public TCaptureObject<IConstParamInfo, CParamInfo, System::CMTEventProvider>
{
public:
    explicit CMTCaptureParam(Core::ILock* lock);
    CMTCaptureParam(const CMTCaptureParam&) = delete;
    CMTCaptureParam& operator=(const CMTCaptureParam&) = delete;

    // The description's converter writes the number; a unit that is not empty follows after a
    // space. Made inside the lock; a new array that the caller releases with delete[].
    [[nodiscard]] const char* GetValueAsText() const override;
    // Reads the number with the description's converter and sets it, limited to the range. A text
    // that cannot be read changes nothing and notifies nobody.
    void SetValueFromText(const char* text) override;

    ~CMTCaptureParam() override;

protected:
    void StoreValue(double value) override;

private:
    void OnInfoChanged();

    Core::TCommand<CMTCaptureParam> infoListener;
};

} // namespace Mirren::DataModel::Objects
