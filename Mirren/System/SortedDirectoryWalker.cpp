// Sorted folder listings: the whole folder is read first, then sorted with the list's stable
// merge sort, which stays well defined whatever the names.
#include "Mirren/System/SortedDirectoryWalker.h"

#include "Mirren/System/DirectoryWalker.h"

#include <algorithm>
#include <cstring>

namespace Mirren::System
{

namespace
{

// Position of the last dot, or -1.
int FindLastDot(const char* name) noexcept
{
    const char* dot = std::strrchr(name, '.');
    return dot == nullptr ? -1 : static_cast<int>(dot - name);
}

// strcmp and strncmp compare bytes as unsigned values.
bool IsBeforeInByteOrder(const char* x, const char* y) noexcept
{
    return std::strcmp(x, y) < 0;
}

} // namespace

CSortedDirectoryWalker::CSortedDirectoryWalker(const char* folder, int sortMode)
    : folderPath(folder), sortMode(sortMode)
{
}

bool CSortedDirectoryWalker::IsDone() const
{
    return position == entries.end();
}

void CSortedDirectoryWalker::MoveToEnd()
{
    position = entries.end();
}

void CSortedDirectoryWalker::First()
{
    // This invalidates position and the names GetCurrent returned, so position must be set again
    // before the method ends.
    entries.clear();
    CDirectoryWalker walker(folderPath.c_str());
    for (walker.First(); !walker.IsDone(); walker.Next())
        entries.push_back(CEntry{Core::CCharString(walker.GetCurrent()), walker.IsDirectory()});
    if (sortMode == kSortByStem)
    {
        entries.sort([](const CEntry& x, const CEntry& y)
                     { return IsBeforeInStemOrder(x.name.c_str(), y.name.c_str()); });
    }
    else
    {
        entries.sort([](const CEntry& x, const CEntry& y)
                     { return IsBeforeInByteOrder(x.name.c_str(), y.name.c_str()); });
    }
    // Taken after the sort, which relinks nodes and keeps iterators valid: an earlier begin()
    // would stay on the entry read first. An empty listing gives end().
    position = entries.begin();
}

void CSortedDirectoryWalker::Next()
{
    // Incrementing end() is undefined for a list, so at the end the call changes nothing.
    if (position != entries.end())
        ++position;
}

const char* CSortedDirectoryWalker::GetCurrent() const
{
    return position == entries.end() ? "" : position->name.c_str();
}

bool CSortedDirectoryWalker::IsDirectory() const noexcept
{
    return position != entries.end() && position->isDirectory;
}

bool CSortedDirectoryWalker::IsBeforeInStemOrder(const char* x, const char* y) noexcept
{
    const int xDot = FindLastDot(x);
    const int yDot = FindLastDot(y);
    // "Preset 10.xml" and "Preset 2.xml" have dots at 9 and 8: 8 characters are compared, and '1'
    // before '2' decides. If either name has no dot, this is -1 and whole names are compared.
    const int stemLength = std::min(xDot, yDot);
    const int order =
        stemLength < 0 ? std::strcmp(x, y) : std::strncmp(x, y, static_cast<size_t>(stemLength));
    // "Preset.xml" and "Preset 2.xml" tie over 6 characters, then 6 < 8 decides. "a.txt" and
    // "a.xml" tie on both counts, so neither comes first.
    return order < 0 || (order == 0 && xDot < yDot);
}

} // namespace Mirren::System
