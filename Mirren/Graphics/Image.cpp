// Light handles on a loaded image.
#include "Mirren/Graphics/Image.h"

#include "Mirren/Graphics/BitmapFunctions.h"
#include "Mirren/Graphics/SharedGdiHandle.h"

namespace Mirren::Graphics
{

CImage::CImage(Platform::GdiHandle bitmap) : record(CSharedGdiHandle::Create(bitmap)) {}

CImage::CImage(CSharedGdiHandle* shared) : record(shared)
{
    // Pairs with the single Release in the destructor; without it a shared record would be
    // released once too often.
    record->AddUse();
}

CImage::~CImage()
{
    record->Release();
}

Platform::GdiHandle CImage::GetNativeHandle() const
{
    return record->GetHandle();
}

Platform::GdiHandle CImage::GetNativeHandle()
{
    return record->GetHandle();
}

Core::C2DSize CImage::GetSize() const
{
    return GetBitmapSize(record->GetHandle());
}

int CImage::GetBitsPerPixel() const
{
    return GetBitmapBitsPerPixel(record->GetHandle());
}

ISharedImage* CSharedImage::Clone() const
{
    // Handing over the record, not its native handle, selects the sharing constructor; a second
    // record over the same handle would give one bitmap two owners.
    return new CSharedImage(record);
}

ISharedImage* CSharedImage::Clone()
{
    return new CSharedImage(record);
}

int CSharedImage::GetShareCount() const
{
    return record->GetUseCount();
}

} // namespace Mirren::Graphics
