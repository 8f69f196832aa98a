// Freeing storage media by the rule of their kind and release object.
#include "Platform/DataTransfer.h"

#include "Platform/Gdi.h"

namespace Platform
{

// Frees a medium's data according to its kind, then empties the medium so that a second call frees
// nothing. A release object suppresses the freeing of blocks, paths and drawing objects, but not
// the release of a stream or storage, and is itself released last.
void ReleaseStgMedium(CStorageMedium* medium)
{
    if (medium == nullptr)
        return;
    const bool isOwned = medium->releaseObject == nullptr;
    switch (medium->kind)
    {
    case Tymed::HGlobal:
        if (isOwned)
            GlobalFree(medium->global);
        break;
    case Tymed::File:
        if (isOwned)
            CoTaskMemFree(medium->handle);
        break;
    case Tymed::Gdi:
        if (isOwned)
            DeleteObject(GdiHandleOf(*medium));
        break;
    case Tymed::IStream:
    case Tymed::IStorage:
        if (medium->object != nullptr)
            medium->object->Release();
        break;
    default:
        break;
    }
    if (medium->releaseObject != nullptr)
        medium->releaseObject->Release();
    *medium = CStorageMedium{};
}

} // namespace Platform
