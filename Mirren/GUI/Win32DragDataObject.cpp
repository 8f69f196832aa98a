// The data object of a drag and its format enumerator.
#include "Mirren/GUI/Win32DragDataObject.h"

#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/GUI/DragDrop.h"
#include "Mirren/GUI/Win32DataObjectClipboard.h"
#include "Mirren/System/ClipboardFormats.h"

#include <string>

namespace Mirren::GUI
{

using DragDataObjectOfHelper = CWin32DragDropHelper::Win32DragDataObject;
using DragDataObjectFormatEnumerator = DragDataObjectOfHelper::Win32DragDataObjectEnumFormatEtc;

// Serves a drag's data on demand. A request is answered from the container when it already holds
// the format. Otherwise the source is asked to write it through a clipboard view of this same
// object, so the bytes come back in through SetData, land in the container, and are read from
// there in a second lookup. The enumerator offers the container's formats and then the source's
// type names as one sequence behind a single position counter, and holds a reference on the data
// object because it reads the container inside it.
Platform::CFormatDescription MakeStandardFormat(unsigned format)
{
    Platform::CFormatDescription description;
    description.format = format;
    description.targetDevice = nullptr;
    description.aspect = Platform::Aspect::Content;
    description.index = -1;
    description.tymed = Platform::Tymed::HGlobal;
    return description;
}

namespace Win32DragDataObjectNames
{

// The type name of a format; empty for formats without one.
std::string NameOf(unsigned format)
{
    // Zero-filled, so the result is an empty string when the call writes no name.
    char name[System::kClipboardFormatNameBytes] = {};
    System::GetClipboardFormatName(format, name, sizeof(name));
    return name;
}

} // namespace Win32DragDataObjectNames

Platform::HResult DragDataObjectOfHelper::GetData(const Platform::CFormatDescription* format,
                                                  Platform::CStorageMedium* medium)
{
    // Tested before the container sees either pointer, since format is dereferenced further down.
    if (format == nullptr || medium == nullptr)
        return Platform::Hr::BadFormat;
    if (container.GetData(format, medium) == Platform::Hr::Ok)
        return Platform::Hr::Ok;
    // The source's bytes arrive as a global block, so a caller that does not accept that medium is
    // refused before the source does any work. Other media can still be served by the container
    // above.
    if ((format->tymed & Platform::Tymed::HGlobal) == 0)
        return Platform::Hr::BadMediumKind;
    const std::string name = Win32DragDataObjectNames::NameOf(format->format);
    bool isWritten = false;
    {
        // The source's provider writes through the view's SetData into the container.
        Win32DataObjectClipboard view(this);
        isWritten = source.WriteData(view, name.c_str());
    }
    if (!isWritten)
        return Platform::Hr::BadClipboardFormat;
    // The container's own answer is returned, so a source that reports success without storing
    // this format still yields the container's error.
    return container.GetData(format, medium);
}

Platform::HResult DragDataObjectOfHelper::GetDataHere(const Platform::CFormatDescription*,
                                                      Platform::CStorageMedium*)
{
    return Platform::Hr::MediumFull;
}

Platform::HResult DragDataObjectOfHelper::QueryGetData(const Platform::CFormatDescription* format)
{
    if (container.QueryGetData(format) == Platform::Hr::Ok)
        return Platform::Hr::Ok;
    if (format == nullptr)
        return Platform::Hr::BadFormat;
    if ((format->tymed & Platform::Tymed::HGlobal) == 0)
        return Platform::Hr::BadMediumKind;
    // Only asks whether the source has the type and renders nothing, so it is cheap enough for
    // repeated queries. Ok here is no promise that GetData succeeds, because WriteData may still
    // fail.
    const std::string name = Win32DragDataObjectNames::NameOf(format->format);
    return source.HasType(name.c_str()) ? Platform::Hr::Ok : Platform::Hr::BadClipboardFormat;
}

Platform::HResult
DragDataObjectOfHelper::GetCanonicalFormatEtc(const Platform::CFormatDescription* in,
                                              Platform::CFormatDescription* out)
{
    if (in == nullptr || out == nullptr)
        return Platform::Hr::InvalidArgument;
    *out = *in;
    // The copy above duplicated the pointer to the caller's target device. Left in place, two
    // descriptions would refer to one allocation and both could be freed.
    out->targetDevice = nullptr;
    return Platform::Hr::SameFormat;
}

Platform::HResult DragDataObjectOfHelper::SetData(const Platform::CFormatDescription* format,
                                                  Platform::CStorageMedium* medium, bool release)
{
    // The release flag goes through unchanged: under the data object contract, true hands the
    // medium to the receiver and false leaves it with the caller. Data written by the source
    // during GetData also enters here.
    return container.SetData(format, medium, release);
}

Platform::HResult
DragDataObjectOfHelper::EnumFormatEtc(std::uint32_t, Platform::IEnumFormatDescriptions** enumerator)
{
    // The direction is ignored. The caller receives the new enumerator's first reference and has
    // to release it.
    if (enumerator != nullptr)
        *enumerator = new DragDataObjectFormatEnumerator(*this, source, container);
    return Platform::Hr::Ok;
}

Platform::HResult DragDataObjectOfHelper::DAdvise(const Platform::CFormatDescription*,
                                                  std::uint32_t, Platform::IRefObject*,
                                                  std::uint32_t*)
{
    return Platform::Hr::AdviseNotSupported;
}

Platform::HResult DragDataObjectOfHelper::DUnadvise(std::uint32_t)
{
    return Platform::Hr::AdviseNotSupported;
}

Platform::HResult DragDataObjectOfHelper::EnumDAdvise(Platform::IRefObject**)
{
    return Platform::Hr::AdviseNotSupported;
}

DragDataObjectFormatEnumerator::Win32DragDataObjectEnumFormatEtc(
    Win32DragDataObject& dataObject, IDragDropSource& source,
    const CGenericDataObjectContainer& container)
    : dataObject(dataObject), source(source), types(source.GetSupportedTypes()),
      container(container)
{
    // Covers the container, which is a member of the data object, but not the source, which is
    // borrowed and has to stay alive separately.
    dataObject.AddRef();
}

DragDataObjectFormatEnumerator::~Win32DragDataObjectEnumFormatEtc()
{
    // The type iterator belongs to this enumerator. The release comes last because it may destroy
    // the data object together with the container referred to here.
    delete types;
    dataObject.Release();
}

bool DragDataObjectFormatEnumerator::Advance(Platform::CFormatDescription& element)
{
    // Starts from -1, so the first call looks at position 0. The position moves on even when the
    // call yields nothing, which Clone relies on.
    ++position;
    const std::int32_t count = container.GetCount();
    if (position < count)
    {
        element = container.GetFormat(position);
        // The target device belongs to the container; the receiver of a copy frees what it gets.
        element.targetDevice = nullptr;
        return true;
    }
    if (types == nullptr)
        return false;
    // The first position after the container's entries restarts the type iterator. With 2 entries,
    // positions 0 and 1 come from the container, 2 calls First and 3 calls Next.
    if (position == count)
        types->First();
    else
        types->Next();
    if (types->IsDone())
        return false;
    const unsigned format = System::GetClipboardFormatId(types->GetCurrent());
    if (format == System::kNoClipboardFormat)
        return false;
    element = MakeStandardFormat(format);
    return true;
}

Platform::HResult DragDataObjectFormatEnumerator::Next(std::uint32_t count,
                                                       Platform::CFormatDescription* elements,
                                                       std::uint32_t* fetched)
{
    // Cleared first, so that the early returns below also report zero elements.
    if (fetched != nullptr)
        *fetched = 0;
    if (types == nullptr)
        return Platform::Hr::False;
    if (elements == nullptr && count > 0)
        return Platform::Hr::Pointer;
    std::uint32_t stored = 0;
    for (std::uint32_t step = 0; step < count; ++step)
    {
        // A step without a format leaves its slot to be filled by the next one, so the results
        // have no gaps: if the second of 3 steps yields nothing, elements 0 and 1 are filled and
        // stored is 2.
        if (Advance(elements[stored]))
            ++stored;
    }
    if (fetched != nullptr)
        *fetched = stored;
    return stored > 0 ? Platform::Hr::Ok : Platform::Hr::False;
}

Platform::HResult DragDataObjectFormatEnumerator::Skip(std::uint32_t count)
{
    Platform::CFormatDescription ignored;
    for (std::uint32_t step = 0; step < count; ++step)
        Advance(ignored);
    return Platform::Hr::Ok;
}

Platform::HResult DragDataObjectFormatEnumerator::Reset()
{
    // The type iterator needs no reset here, because Advance calls First on it when the position
    // reaches the end of the container's entries.
    position = -1;
    return Platform::Hr::Ok;
}

Platform::HResult
DragDataObjectFormatEnumerator::Clone(Platform::IEnumFormatDescriptions** enumerator)
{
    if (enumerator == nullptr)
        return Platform::Hr::Ok;
    auto* clone = new DragDataObjectFormatEnumerator(dataObject, source, container);
    // The clone has its own type iterator, starting at -1, and is brought level by replaying the
    // steps: at position 2 it skips 3, passing 0, 1 and 2.
    clone->Skip(static_cast<std::uint32_t>(position + 1));
    *enumerator = clone;
    return Platform::Hr::Ok;
}

} // namespace Mirren::GUI
