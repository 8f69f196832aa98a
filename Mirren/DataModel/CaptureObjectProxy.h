// A model value seen from another thread: the read-only and writable faces of the proxies that
// mirror a model value, which answer the value's own interfaces and can be brought up to date.
#pragma once

#include "Mirren/DataModel/ProxyValueUpdate.h"

namespace Mirren::DataModel
{

// R is the read-only model value interface TIConstCaptureObject<T, IConstInfo>.
template<typename R>
class TIConstCaptureObjectProxy : public virtual R, public virtual IProxyValueUpdate
{
public:
    virtual ~TIConstCaptureObjectProxy() {}
};

// W is the writable model value interface TICaptureObject<T, IConstInfo> over the same R.
template<typename R, typename W>
class TICaptureObjectProxy : public virtual TIConstCaptureObjectProxy<R>, public virtual W
{
public:
    virtual ~TICaptureObjectProxy() {}
};

} // namespace Mirren::DataModel
