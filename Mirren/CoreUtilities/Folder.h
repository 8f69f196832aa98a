// The folder tree behind preset and bank catalogues: a name, items and subfolders, each folder
// owning what it holds.
#pragma once

#include "Mirren/Containers/Folder.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"

namespace Mirren::CoreUtilities
{

// Items are held as Element and shown as T. Subfolders and items live by value in their
// folder's collections, so adding to a collection may move them (and their subtrees): take
// references again after a change of count. Copying a folder copies its whole subtree.
// Not locked: one writer at a time.
template<class T, class Element = T>
class Folder : public virtual Containers::IFolder<T>
{
public:
    using FolderCollection = TDynamicCollection<Folder, Containers::IFolder<T>,
                                                Containers::IVector<Containers::IFolder<T>>>;
    using ItemCollection = TDynamicCollection<Element, T, Containers::IVector<T>>;

    // An empty name, no folders and no items.
    Folder() = default;
    // Null gives an empty name.
    explicit Folder(const char* folderName) : name(folderName) {}

    [[nodiscard]] const char* GetName() const override { return name.c_str(); }
    [[nodiscard]] Containers::IVector<T>& GetItems() override { return items; }
    [[nodiscard]] Containers::IVector<Containers::IFolder<T>>& GetFolders() override
    {
        return folders;
    }

    // Null gives an empty name.
    void SetName(const char* newName) { name = newName; }

    // The typed collections, through which the owner of the tree adds and removes.
    [[nodiscard]] FolderCollection& GetFolderCollection() noexcept { return folders; }
    [[nodiscard]] ItemCollection& GetItemCollection() noexcept { return items; }

private:
    Core::CCharString name;
    FolderCollection folders;
    ItemCollection items;
};

} // namespace Mirren::CoreUtilities
