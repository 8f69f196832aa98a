// A named tree of items: each folder holds items and subfolders, for presets, banks and other
// catalogues that users browse.
#pragma once

#include "Mirren/Containers/Vector.h"

namespace Mirren::Containers
{

template<class T>
class IFolder
{
public:
    // Never null: "" for a folder without name.
    [[nodiscard]] virtual const char* GetName() const = 0;
    [[nodiscard]] virtual IVector<T>& GetItems() = 0;
    [[nodiscard]] virtual IVector<IFolder<T>>& GetFolders() = 0;
    virtual ~IFolder() {}
};

} // namespace Mirren::Containers
