// Which proxy a model object gets: the kind its interfaces select, the script type name of each
// kind and the size of each kind's record, after which a proxy's member slots begin.
#pragma once

#include "Mirren/AppEngineAngelScript/ASProxyBase.h"

namespace Mirren::Runtime
{
class IDynamicObject;
} // namespace Mirren::Runtime

namespace Mirren::AppEngineAngelScript
{

// The first kind, in code order 1 to 15, whose model interface the object answers; Object for
// null and for an object that answers none. A writable object also answers its read-only
// interface, so the order makes it a writable kind.
[[nodiscard]] ProxyKind GetProxyKind(const Runtime::IDynamicObject* object);

// The script type name of kind ("Param" for ProxyKind::Param); "Object" for any code outside 1
// to 15.
[[nodiscard]] const char* GetProxyTypeName(ProxyKind kind) noexcept;

// The size of the record of a proxy of kind, rounded up to 8 bytes, so that a proxy's member
// slots (one 64-bit handle per script-visible child) follow its record 8-byte aligned. Codes
// outside 1 to 15, and the kinds whose proxies do not exist yet (11 to 15), give the size of a
// plain CASProxyBase.
[[nodiscard]] int GetProxyRecordSize(ProxyKind kind) noexcept;

} // namespace Mirren::AppEngineAngelScript
