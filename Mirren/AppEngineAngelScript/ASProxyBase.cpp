// The script face of one model object.
#include "Mirren/AppEngineAngelScript/ASProxyBase.h"

#include "Mirren/AppEngineAngelScript/ASProxyPool.h"

namespace Mirren::AppEngineAngelScript
{

CASProxyBase::CASProxyBase(CASProxyPool& pool) : CASProxyBase(pool, ProxyKind::Object)
{
}

CASProxyBase::CASProxyBase(CASProxyPool& pool, ProxyKind kind) : kind(kind), pool(&pool)
{
    pool.AddProxy(this);
}

} // namespace Mirren::AppEngineAngelScript
