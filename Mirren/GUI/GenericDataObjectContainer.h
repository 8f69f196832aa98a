// The formats and storage media set into a data object, as a list it answers requests from.
#pragma once

#include "Platform/DataTransfer.h"

#include <vector>

namespace Mirren::GUI
{

// Owns every medium set into it (and the target device of each description) and releases them
// when destroyed. Used on the thread that made its data object.
class CGenericDataObjectContainer
{
public:
    CGenericDataObjectContainer() = default;
    CGenericDataObjectContainer(const CGenericDataObjectContainer&) = delete;
    CGenericDataObjectContainer& operator=(const CGenericDataObjectContainer&) = delete;
    ~CGenericDataObjectContainer();

    // Copies the medium of the entry with the same format, aspect and index into medium, whose
    // earlier content is forgotten (not released): Hr::BadFormat without such an entry,
    // Hr::BadMediumKind when its kind is not among those asked for.
    [[nodiscard]] Platform::HResult GetData(const Platform::CFormatDescription* format,
                                            Platform::CStorageMedium* medium) const;
    // Hr::Ok when an entry of the format has a kind asked for; otherwise the last entry tells
    // what is wrong: Hr::BadClipboardFormat when its kind would do, else Hr::BadMediumKind.
    [[nodiscard]] Platform::HResult QueryGetData(const Platform::CFormatDescription* format) const;
    // Replaces the entry of the same format, aspect and index, or appends one. The container
    // takes the description's target device; with release it takes the medium as it is, else a
    // copy of it. On failure the medium stays with the caller.
    [[nodiscard]] Platform::HResult SetData(const Platform::CFormatDescription* format,
                                            Platform::CStorageMedium* medium, bool release);

    [[nodiscard]] int GetCount() const { return static_cast<int>(entries.size()); }
    // The description of entry index (0 .. GetCount() - 1).
    [[nodiscard]] const Platform::CFormatDescription& GetFormat(int index) const
    {
        return entries[static_cast<std::size_t>(index)].format;
    }

private:
    struct CEntry
    {
        Platform::CFormatDescription format;
        Platform::CStorageMedium medium;
    };

    [[nodiscard]] const CEntry* Find(const Platform::CFormatDescription& format) const;

    std::vector<CEntry> entries;
};

} // namespace Mirren::GUI
