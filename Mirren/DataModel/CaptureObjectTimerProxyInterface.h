// The faces of the timer proxies: mirrors of a model value that a timer of the reading thread
// brings up to date, at a period their owner may change (a skin's refresh-time settings).
#pragma once

#include "Mirren/Core/RefreshTime.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureObjectProxy.h"

namespace Mirren::DataModel
{

// R is the read-only model value interface TIConstCaptureObject<T, IConstInfo>.
template<typename R>
class TIConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectProxy<R>,
                                       public virtual Core::IRefreshTime
{
public:
    virtual ~TIConstCaptureObjectTimerProxy() {}
};

// W is the writable model value interface TICaptureObject<T, IConstInfo> over the same R.
template<typename R, typename W>
class TICaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<R>,
                                  public virtual TICaptureObjectProxy<R, W>
{
public:
    virtual ~TICaptureObjectTimerProxy() {}
};

} // namespace Mirren::DataModel
