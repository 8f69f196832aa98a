// The data of a drag as the window system's data object: formats already set into it, and every
// type the drag source can write, produced by the source at the moment a drop target asks.
#pragma once

#include "Mirren/GUI/GenericDataObjectContainer.h"
#include "Mirren/GUI/RefObjectBase.h"
#include "Mirren/GUI/Win32DragDropHelper.h"

namespace Mirren::Containers
{
template<class T>
class IConstValueIterator;
}

namespace Mirren::GUI
{

// Made with one reference for the drag; the source is borrowed and must outlive the drag. Each
// format rendered stays in the container for the rest of the object's life.
class CWin32DragDropHelper::Win32DragDataObject final : public TRefObjectBase<Platform::IDataObject>
{
public:
    class Win32DragDataObjectEnumFormatEtc;

    explicit Win32DragDataObject(IDragDropSource& source) : source(source) {}

    // Asks the container first, then has the source write the type of the format (movable
    // global blocks only): Hr::BadClipboardFormat when it cannot.
    Platform::HResult GetData(const Platform::CFormatDescription* format,
                              Platform::CStorageMedium* medium) override;
    // Hr::MediumFull: the data is never written into a medium of the caller's.
    Platform::HResult GetDataHere(const Platform::CFormatDescription* format,
                                  Platform::CStorageMedium* medium) override;
    Platform::HResult QueryGetData(const Platform::CFormatDescription* format) override;
    Platform::HResult GetCanonicalFormatEtc(const Platform::CFormatDescription* in,
                                            Platform::CFormatDescription* out) override;
    Platform::HResult SetData(const Platform::CFormatDescription* format,
                              Platform::CStorageMedium* medium, bool release) override;
    // The same enumeration for both directions: the container's formats, then the source's.
    Platform::HResult EnumFormatEtc(std::uint32_t direction,
                                    Platform::IEnumFormatDescriptions** enumerator) override;
    Platform::HResult DAdvise(const Platform::CFormatDescription* format, std::uint32_t flags,
                              Platform::IRefObject* sink, std::uint32_t* connection) override;
    Platform::HResult DUnadvise(std::uint32_t connection) override;
    Platform::HResult EnumDAdvise(Platform::IRefObject** enumerator) override;

private:
    IDragDropSource& source;
    CGenericDataObjectContainer container;
};

// Positions count the container's entries first, then the source's type names in the source's
// order; a type without a clipboard format is skipped. Holds a reference on its data object, so
// the container it walks lives as long as the enumerator.
class CWin32DragDropHelper::Win32DragDataObject::Win32DragDataObjectEnumFormatEtc final
    : public TRefObjectBase<Platform::IEnumFormatDescriptions>
{
public:
    Win32DragDataObjectEnumFormatEtc(Win32DragDataObject& dataObject, IDragDropSource& source,
                                     const CGenericDataObjectContainer& container);

    Platform::HResult Next(std::uint32_t count, Platform::CFormatDescription* elements,
                           std::uint32_t* fetched) override;
    Platform::HResult Skip(std::uint32_t count) override;
    Platform::HResult Reset() override;
    Platform::HResult Clone(Platform::IEnumFormatDescriptions** enumerator) override;

private:
    ~Win32DragDataObjectEnumFormatEtc() override;
    // Moves one position on; true with element filled when that position yields one.
    bool Advance(Platform::CFormatDescription& element);

    Win32DragDataObject& dataObject;
    IDragDropSource& source;
    Containers::IConstValueIterator<const char*>* types;
    std::int32_t position = -1;
    const CGenericDataObjectContainer& container;
};

// The description of every format the drag's objects make: content of a format in a global
// block.
[[nodiscard]] Platform::CFormatDescription MakeStandardFormat(unsigned format);

} // namespace Mirren::GUI
