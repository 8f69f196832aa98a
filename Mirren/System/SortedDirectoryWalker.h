// Walks the entries of one folder in a sorted order, for listings that users read: preset and
// skin lists show "Preset.xml" before "Preset 2.xml" whatever the file system's order.
#pragma once

#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/CharString.h"

#include <list>

namespace Mirren::System
{

// Sort modes. Stem order compares the names up to the earlier of their last dots, and on a tie
// puts the name whose last dot comes first (none at all counts as earliest): "Preset.xml",
// "Preset 10.xml", "Preset 2.xml"; "." before ".."; digits compare as characters. Byte order
// compares whole names as unsigned bytes: "B", "a", "b". Any mode but kSortByStem sorts by
// bytes. Entries that compare equal keep the file system's order; folders and files are mixed.
constexpr int kSortByBytes = 0;
constexpr int kSortByStem = 1;

// Lists every entry, "." and ".." included (see CDirectoryWalker), and owns the listing: a name
// returned by GetCurrent stays valid until the next First or the walker's destruction.
// Owned by its user; one thread at a time.
class CSortedDirectoryWalker : public virtual Containers::IConstValueIterator<const char*>
{
public:
    // Stores folder and mode; the listing is empty and the walker at its end until First.
    CSortedDirectoryWalker(const char* folder, int sortMode);
    ~CSortedDirectoryWalker() override = default;

    // Past the last entry.
    [[nodiscard]] bool IsDone() const override;
    // Moves past the end; the listing stays.
    void MoveToEnd() override;
    // Lists the folder anew, sorts it and makes the first entry current. A folder that cannot
    // be listed gives an empty listing.
    void First() override;
    void Next() override;
    // The current entry's name alone; "" at the end.
    [[nodiscard]] const char* GetCurrent() const override;
    // The current entry is a folder, or a symbolic link to one; false at the end.
    [[nodiscard]] bool IsDirectory() const noexcept;

    // The order of the stem mode: true when x comes before y.
    [[nodiscard]] static bool IsBeforeInStemOrder(const char* x, const char* y) noexcept;

private:
    struct CEntry
    {
        Core::CCharString name;
        bool isDirectory = false;
    };

    std::list<CEntry> entries;
    std::list<CEntry>::const_iterator position = entries.end();
    Core::CCharString folderPath;
    int sortMode = kSortByStem;
};

} // namespace Mirren::System
