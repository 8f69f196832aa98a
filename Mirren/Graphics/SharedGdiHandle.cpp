// A window-system drawing object shared through a counted record.
#include "Mirren/Graphics/SharedGdiHandle.h"

#include "Platform/Gdi.h"

namespace Mirren::Graphics
{

// A record starts with one use, AddUse adds holders, and the Release that takes the last use runs
// the destructor.
CSharedGdiHandle* CSharedGdiHandle::Create(Platform::GdiHandle handle)
{
    return new CSharedGdiHandle(handle);
}

CSharedGdiHandle::~CSharedGdiHandle()
{
    if (owned && handle != Platform::kNoGdiObject)
        static_cast<void>(Platform::DeleteObject(handle));
}

void CSharedGdiHandle::AddUse()
{
    useCount.fetch_add(1);
    changed.Notify();
}

void CSharedGdiHandle::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means the last.
    if (useCount.fetch_sub(1) == 1)
        delete this;
}

} // namespace Mirren::Graphics
