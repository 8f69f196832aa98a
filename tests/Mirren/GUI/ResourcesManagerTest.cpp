// Cursor references and the GUI resources manager: cursor files loaded once per path and
// destroyed with their last holder, standard cursors that no holder destroys, the "system::"
// names, and a skin's proxy over the process-wide cache.
#include "Mirren/GUI/Cursors.h"
#include "Mirren/GUI/ResourcesManager.h"
#include "Mirren/GUI/ResourcesManagerProxy.h"
#include "Mirren/GUI/SharedCursor.h"

#include "GuiTestSupport.h"

#include "Platform/Cursor.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

namespace Mirren::GUI
{
namespace
{

// A cursor file (the closed hand's bytes) written at a temporary path and removed at the end.
class CTemporaryCursorFile
{
public:
    // Writes the file at once. Each test passes a name of its own, so tests running side by side
    // do not touch each other's file.
    explicit CTemporaryCursorFile(const char* name)
        : path(std::filesystem::temp_directory_path() / name)
    {
        Write();
    }
    ~CTemporaryCursorFile() { Remove(); }

    // The assertions return without a value on failure, which a constructor does not allow, hence
    // this separate void function. Opening with "wb" replaces an existing file, so it can be
    // called again after Remove.
    void Write() const
    {
        const std::span<const std::uint8_t> bytes = GetClosedHandCursorFile();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }
    // Removing a file that is already gone is no error, so a test may call this early and the
    // destructor again later.
    void Remove() const { std::filesystem::remove(path); }
    // The pointer belongs to the path member and is valid as long as this object.
    [[nodiscard]] const char* Path() const { return path.c_str(); }

private:
    std::filesystem::path path;
};

// Whether the window system still knows the cursor.
bool CursorIsAlive(Platform::CursorHandle cursor)
{
    // The image itself is not used; whether it can be fetched is the answer.
    Platform::CCursorImage image;
    return Platform::GetCursorImage(cursor, image);
}

using ResourcesManagerTest = Testing::CGuiTest;

TEST_F(ResourcesManagerTest, ACursorFileIsLoadedOnceSharedAndDestroyedWithItsLastHolder)
{
    const CTemporaryCursorFile file("corvex-gui-resources-once.cur");
    CResourcesManager manager;
    std::unique_ptr<ICursor> first(manager.GetCursor(file.Path()));
    ASSERT_NE(first, nullptr);
    file.Remove();
    // Served from the cache: the file is gone.
    std::unique_ptr<ICursor> second(manager.GetCursor(file.Path()));
    ASSERT_NE(second, nullptr);
    const Platform::CursorHandle handle = first->GetHandle();
    EXPECT_EQ(second->GetHandle(), handle);
    // The cursor from the file must be one of its own and not the standard one at index 13.
    EXPECT_NE(handle, GetStandardCursor(13));

    // Purging takes the cache out of the holders, so first and second are the last two. The cursor
    // must outlive the first release and end with the second.
    manager.Purge(false);
    first.reset();
    EXPECT_TRUE(CursorIsAlive(handle));
    second.reset();
    EXPECT_FALSE(CursorIsAlive(handle));
    // The cache was emptied: the removed file is asked for again.
    EXPECT_EQ(manager.GetCursor(file.Path()), nullptr);
}

TEST_F(ResourcesManagerTest, NoCursorForNoPathAndAMissingFileIsTriedAgain)
{
    CTemporaryCursorFile file("corvex-gui-resources-missing.cur");
    // The constructor has written the file, so it is removed to leave a valid path with nothing
    // behind it.
    file.Remove();
    CResourcesManager manager;
    EXPECT_EQ(manager.GetCursor(nullptr), nullptr);
    EXPECT_EQ(manager.GetCursor(""), nullptr);
    EXPECT_EQ(manager.GetCursor(file.Path()), nullptr);
    // The same manager must find the file now, which shows that the failed attempt was not kept in
    // the cache as a result.
    file.Write();
    const std::unique_ptr<ICursor> cursor(manager.GetCursor(file.Path()));
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(CursorIsAlive(cursor->GetHandle()));
}

TEST_F(ResourcesManagerTest, PurgeAndTrimDropTheCacheButNotTheCursorsHandedOut)
{
    const CTemporaryCursorFile file("corvex-gui-resources-purge.cur");
    // The same steps run twice, once with Purge(true) and once with Trim, each with a fresh
    // manager.
    for (const bool trim : {false, true})
    {
        SCOPED_TRACE(trim);
        CResourcesManager manager;
        const std::unique_ptr<ICursor> before(manager.GetCursor(file.Path()));
        ASSERT_NE(before, nullptr);
        if (trim)
            manager.Trim();
        else
            manager.Purge(true);
        EXPECT_TRUE(CursorIsAlive(before->GetHandle()));
        // Loaded again: a new cursor.
        const std::unique_ptr<ICursor> after(manager.GetCursor(file.Path()));
        ASSERT_NE(after, nullptr);
        // The first cursor is still held, so its handle cannot have been given out again; a
        // different handle proves a second load.
        EXPECT_NE(after->GetHandle(), before->GetHandle());
    }
}

TEST_F(ResourcesManagerTest, ACloneOutlivesTheCursorItCameFrom)
{
    const CTemporaryCursorFile file("corvex-gui-resources-clone.cur");
    const Platform::CursorHandle handle = LoadCursorFile(file.Path());
    ASSERT_NE(handle, Platform::kNoCursor);
    auto original = std::make_unique<CCursor>(handle);
    // Cloned through a const reference, so Clone must work without changing the original. The
    // clone then has to keep the cursor alive on its own.
    const std::unique_ptr<ICursor> clone(std::as_const(*original).Clone());
    original.reset();
    EXPECT_EQ(clone->GetHandle(), handle);
    EXPECT_TRUE(CursorIsAlive(handle));

    // SetHandle lets go of the record it held; the clone still holds it.
    CCursor replaced(Platform::kNoCursor);
    EXPECT_EQ(replaced.GetHandle(), Platform::kNoCursor);
    // Cloning a cursor without a handle gives an object, not null, and that object has no handle
    // either.
    const std::unique_ptr<ICursor> emptyClone(replaced.Clone());
    EXPECT_EQ(emptyClone->GetHandle(), Platform::kNoCursor);
    // A direct load does not go through a manager's cache, so this is a separate cursor from the
    // same file. Its only holder is replaced, and setting an empty handle must destroy it while
    // the first one stays.
    const Platform::CursorHandle other = LoadCursorFile(file.Path());
    replaced.SetHandle(other);
    EXPECT_EQ(replaced.GetHandle(), other);
    replaced.SetHandle(Platform::kNoCursor);
    EXPECT_FALSE(CursorIsAlive(other));
    EXPECT_TRUE(CursorIsAlive(handle));
}

TEST_F(ResourcesManagerTest, StandardCursorsSurviveTheirLastHolder)
{
    for (int index = 0; index < kSystemCursorCount; ++index)
    {
        SCOPED_TRACE(index);
        const Platform::CursorHandle standard = GetStandardCursor(index);
        std::unique_ptr<ICursor> first(CreateSystemCursor(index));
        std::unique_ptr<ICursor> second(CreateSystemCursor(index));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->GetHandle(), standard);
        EXPECT_EQ(second->GetHandle(), standard);
        // A clone is a third holder: the standard cursor must survive its release as well as that
        // of the two created directly.
        std::unique_ptr<ICursor> clone(first->Clone());
        first.reset();
        second.reset();
        clone.reset();
        EXPECT_TRUE(CursorIsAlive(standard));
        EXPECT_EQ(GetStandardCursor(index), standard);
    }
    // The values just below and just above the range 0 to 13, and one far outside it.
    for (const int outside : {-1, 14, 1000})
        EXPECT_EQ(CreateSystemCursor(outside), nullptr) << outside;
}

TEST_F(ResourcesManagerTest, SystemNamesAreMatchedByteForByte)
{
    struct CNamedIndex
    {
        const char* name;
        // The expected index, or -1 where the name must not match.
        int index;
    };
    // The fourteen valid names come in index order. Near misses follow: a different case in the
    // name or the prefix, nothing after the prefix, a trailing space, no prefix, an empty string
    // and null.
    const CNamedIndex kNames[] = {
        {"system::normal", 0},
        {"system::hand", 1},
        {"system::cross", 2},
        {"system::wait", 3},
        {"system::up", 4},
        {"system::size", 5},
        {"system::size_h", 6},
        {"system::size_v", 7},
        {"system::size_up_left", 8},
        {"system::size_up_right", 9},
        {"system::no", 10},
        {"system::working", 11},
        {"system::Ibeam", 12},
        {"system::open_hand", 13},
        {"system::ibeam", -1},
        {"system::Normal", -1},
        {"system::", -1},
        {"system::hand ", -1},
        {"System::hand", -1},
        {"normal", -1},
        {"", -1},
        {nullptr, -1},
    };
    CResourcesManager manager;
    for (const CNamedIndex& named : kNames)
    {
        SCOPED_TRACE(named.name == nullptr ? "(null)" : named.name);
        EXPECT_EQ(FindSystemCursorIndex(named.name), named.index);
        // Names without the prefix would be taken as file paths, so only the lookup above is
        // checked for them. Null is tested first because a string_view must not be made from it.
        if (named.name == nullptr || !std::string_view(named.name).starts_with("system::"))
            continue;
        const std::unique_ptr<ICursor> cursor(CreateNamedCursor(named.name, manager));
        // An unknown name after the prefix must give no cursor at all.
        if (named.index < 0)
            EXPECT_EQ(cursor, nullptr);
        else
            EXPECT_EQ(cursor->GetHandle(), GetStandardCursor(named.index));
    }
}

TEST_F(ResourcesManagerTest, ANameOutsideTheSystemSetIsACursorFile)
{
    const CTemporaryCursorFile file("corvex-gui-resources-named.cur");
    CResourcesManager manager;
    const std::unique_ptr<ICursor> byName(CreateNamedCursor(file.Path(), manager));
    const std::unique_ptr<ICursor> byPath(manager.GetCursor(file.Path()));
    ASSERT_NE(byName, nullptr);
    ASSERT_NE(byPath, nullptr);
    // Equal handles show that the name went through the manager's cache under the same path as the
    // direct request.
    EXPECT_EQ(byName->GetHandle(), byPath->GetHandle());
    EXPECT_EQ(CreateNamedCursor(nullptr, manager), nullptr);
}

TEST_F(ResourcesManagerTest, AProxyReachesTheSharedCacheAndEmptiesItWhenItGoes)
{
    const CTemporaryCursorFile file("corvex-gui-resources-proxy.cur");
    CResourcesManager manager;
    std::unique_ptr<ICursor> fromProxy;
    std::unique_ptr<ICursor> fromManager;
    {
        CResourcesManagerProxy proxy(manager);
        // The proxy has a graphics manager of its own; what it shares with the manager is the
        // cursor cache.
        EXPECT_NE(&proxy.GetGraphicResourcesManager(), &manager.GetGraphicResourcesManager());
        fromProxy.reset(proxy.GetCursor(file.Path()));
        ASSERT_NE(fromProxy, nullptr);
        // With the file gone, the manager can serve this path only from what the proxy's request
        // put into the cache.
        file.Remove();
        fromManager.reset(manager.GetCursor(file.Path()));
        ASSERT_NE(fromManager, nullptr);
        EXPECT_EQ(fromManager->GetHandle(), fromProxy->GetHandle());
    }
    // The proxy's end has emptied the cache, so the missing file is looked for again. The two
    // cursors handed out still hold theirs, which goes when both are released.
    EXPECT_EQ(manager.GetCursor(file.Path()), nullptr);
    const Platform::CursorHandle handle = fromProxy->GetHandle();
    fromProxy.reset();
    fromManager.reset();
    EXPECT_FALSE(CursorIsAlive(handle));
}

TEST_F(ResourcesManagerTest, TheProcessWideManagerIsOne)
{
    IResourcesManager& instance = CResourcesManager::GetInstance();
    EXPECT_EQ(&CResourcesManager::GetInstance(), &instance);
    EXPECT_EQ(&instance.GetGraphicResourcesManager(),
        &CResourcesManager::GetInstance().GetGraphicResourcesManager());
    // An empty path loads nothing, so this request leaves no cursor behind in the manager that the
    // whole process shares.
    EXPECT_EQ(instance.GetCursor(""), nullptr);
}

} // namespace
} // namespace Mirren::GUI
