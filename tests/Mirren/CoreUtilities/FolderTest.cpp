// The folder tree: names, items and subfolders reached through the folder interface, kept
// across growth and copied with their folder.
#include "Mirren/CoreUtilities/Folder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Mirren::CoreUtilities
{
namespace
{

using Containers::IFolder;
using Containers::IVector;
using CFolder = Folder<int, int>;

// Adds a subfolder named name to parent and returns it.
CFolder& AddFolder(CFolder& parent, const char* name)
{
    auto& folders = parent.GetFolderCollection();
    const int index = folders.GetCount();
    // Growing may move the folders already there, so a reference returned by an earlier call for
    // the same parent must not be used after this.
    folders.SetCount(index + 1, false);
    // Fetched from the inner vector as a CFolder, because the caller needs the concrete type to
    // set the name and add to the collections.
    CFolder& folder = folders.GetVector()[index];
    folder.SetName(name);
    return folder;
}

// Grows the collection by one, then fills the new last place: with two items present, the next one
// goes to index 2.
void AddItem(CFolder& folder, int item)
{
    auto& items = folder.GetItemCollection();
    const int index = items.GetCount();
    items.SetCount(index + 1, false);
    items.GetAt(index) = item;
}

TEST(FolderTest, NewFolderIsEmpty)
{
    CFolder folder;
    IFolder<int>& view = folder;
    // The unset name must be an empty string and not a null pointer, so callers can read it
    // without a check.
    ASSERT_NE(view.GetName(), nullptr);
    EXPECT_STREQ(view.GetName(), "");
    EXPECT_EQ(view.GetFolders().GetCount(), 0);
    EXPECT_EQ(view.GetItems().GetCount(), 0);

    // A null name is accepted and gives the empty name again.
    folder.SetName(nullptr);
    EXPECT_STREQ(view.GetName(), "");
}

TEST(FolderTest, TreeIsReachedThroughTheInterface)
{
    CFolder root("Presets");
    AddItem(root, 3);
    AddItem(root, 1);
    AddFolder(root, "Bass");
    // This reference can be kept because root gets no further subfolder. The one for "Bass" is
    // dropped, as adding "Lead" may move that folder.
    CFolder& lead = AddFolder(root, "Lead");
    // Makes a third level, Presets, Lead, Soft, with the item 9 at the bottom.
    AddItem(AddFolder(lead, "Soft"), 9);

    IFolder<int>& view = root;
    EXPECT_STREQ(view.GetName(), "Presets");
    ASSERT_EQ(view.GetItems().GetCount(), 2);
    EXPECT_EQ(view.GetItems().GetAt(0), 3);
    EXPECT_EQ(view.GetItems().GetAt(1), 1);
    IVector<IFolder<int>>& folders = view.GetFolders();
    ASSERT_EQ(folders.GetCount(), 2);
    EXPECT_STREQ(folders.GetAt(0).GetName(), "Bass");
    IFolder<int>& leadView = folders.GetAt(1);
    EXPECT_STREQ(leadView.GetName(), "Lead");
    ASSERT_EQ(leadView.GetFolders().GetCount(), 1);
    IFolder<int>& soft = leadView.GetFolders().GetAt(0);
    EXPECT_STREQ(soft.GetName(), "Soft");
    ASSERT_EQ(soft.GetItems().GetCount(), 1);
    EXPECT_EQ(soft.GetItems().GetAt(0), 9);

    // Writes through the interfaces. The next line reads the 10 back from the concrete root, so
    // both routes must lead to the same storage.
    soft.GetItems().GetAt(0) = 10;
    EXPECT_EQ(root.GetFolderCollection().GetAt(1).GetFolders().GetAt(0).GetItems().GetAt(0), 10);
}

TEST(FolderTest, SubtreesSurviveTheGrowthOfTheirParent)
{
    CFolder root;
    CFolder& first = AddFolder(root, "First");
    // The last use of first: the loop below grows root again and may leave that reference
    // dangling, so the folder is fetched anew afterwards.
    AddItem(AddFolder(first, "Deep"), 5);
    // Takes root from one subfolder to five. If the folders move, "First" must bring "Deep" and
    // its item 5 along.
    for (const char* name : {"Second", "Third", "Fourth", "Fifth"})
        AddFolder(root, name);

    IFolder<int>& firstView = root.GetFolders().GetAt(0);
    EXPECT_STREQ(firstView.GetName(), "First");
    ASSERT_EQ(firstView.GetFolders().GetCount(), 1);
    IFolder<int>& deep = firstView.GetFolders().GetAt(0);
    EXPECT_STREQ(deep.GetName(), "Deep");
    ASSERT_EQ(deep.GetItems().GetCount(), 1);
    EXPECT_EQ(deep.GetItems().GetAt(0), 5);
    EXPECT_STREQ(root.GetFolders().GetAt(4).GetName(), "Fifth");
}

TEST(FolderTest, CopyOwnsAnIndependentSubtree)
{
    CFolder original("Banks");
    AddItem(AddFolder(original, "Drums"), 1);

    CFolder copy = original;
    // Changes an item and, below, a name inside the copied subfolder. With shared subfolders the
    // original would show 2 and "Percussion" instead of 1 and "Drums".
    copy.GetFolders().GetAt(0).GetItems().GetAt(0) = 2;
    copy.GetFolderCollection().GetVector()[0].SetName("Percussion");

    IFolder<int>& drums = original.GetFolders().GetAt(0);
    EXPECT_STREQ(drums.GetName(), "Drums");
    EXPECT_EQ(drums.GetItems().GetAt(0), 1);
    EXPECT_STREQ(copy.GetFolders().GetAt(0).GetName(), "Percussion");
    EXPECT_STREQ(copy.GetName(), "Banks");
}

} // namespace
} // namespace Mirren::CoreUtilities
