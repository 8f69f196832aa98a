// The test that decides whether a file met during a recursive search is the one wanted, so that
// a search for plug-ins can accept only files it can load.
#pragma once

namespace Mirren::System
{

// Implemented by the searcher's caller; called on the searching thread.
class IFindFileCheck
{
public:
    // folderPath is the folder in which the entry was found (without the name), fileName the
    // entry's name alone.
    [[nodiscard]] virtual bool IsMatch(const char* folderPath, const char* fileName) = 0;
    virtual ~IFindFileCheck() {}
};

} // namespace Mirren::System
