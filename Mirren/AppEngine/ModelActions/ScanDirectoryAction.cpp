// The folder scan: its binding, its runs on the model's thread or a thread of its own, the walk
// and the publication of the records into the collections.
#include "Mirren/AppEngine/ModelActions/ScanDirectoryAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/System/CancellableThreadInvoker.h"
#include "Mirren/System/CommandThread.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/SortedDirectoryWalker.h"

#include <sys/stat.h>

namespace Mirren::AppEngine::ModelActions
{

namespace ScanDirectoryActionFile
{

// The order is shared with the values array in FillItem, which pairs the two by index; a new field
// needs an entry in both.
const char* const kItemFields[] = {"name", "relative_path", "absolute_path", "path"};

const CModelActionRegistration kRegistration("ScanDirectory",
                                             &MakeModelActionFactory<CScanDirectoryAction>);

// A symbolic link (to a folder or anything else) is never entered: links forming a cycle would
// otherwise make a recursive walk endless.
bool IsSymbolicLink(const Core::CCharString& path)
{
    struct stat status
    {
    };
    return lstat(System::ToSystemPath(path.c_str()).c_str(), &status) == 0 &&
           S_ISLNK(status.st_mode);
}

} // namespace ScanDirectoryActionFile

namespace ScanFile = ScanDirectoryActionFile;

// The thread object is given the address of scanCommand, which is declared before scanThread in
// the class and so is built earlier and destroyed later.
CScanDirectoryAction::CScanDirectoryAction(const Containers::IConstNamedAttributes& attributes)
    : directoryStringId(ReadAttributeText(attributes, "directory_string_id")),
      wildcardsStringId(ReadAttributeText(attributes, "wildcards_string_id")),
      filesCollectionId(ReadAttributeText(attributes, "files_collection_id")),
      dirsCollectionId(ReadAttributeText(attributes, "dirs_collection_id")),
      wildcards(NormalizedPathText(attributes.GetValue("wildcards"))),
      fileTypes(ReadAttributeText(attributes, "file_types")),
      isRecursive(attributes.IsTrue("recursive")), isThreaded(attributes.IsTrue("threaded")),
      keepsExtensions(attributes.IsTrue("file_extensions")),
      scanThread(std::make_unique<System::CCommandThread>(&scanCommand, false, false))
{
    const Core::CCharString roots = NormalizedPathText(attributes.GetValue("root_path"));
    System::AppendFoldersFromList(rootFolders, roots.c_str(), ';');
}

// The scan has to end first, because RunScan posts through the invoker; only then can the invoker
// go.
CScanDirectoryAction::~CScanDirectoryAction()
{
    StopScan();
    invoker.reset();
}

bool CScanDirectoryAction::Bind(IAppModelConnect* connector)
{
    Core::IMessageLog* const log = GetLog();
    if (isThreaded)
    {
        // Only a threaded scan needs a way back to the model's thread; otherwise the invoker stays
        // null.
        modelInvoker = connector->GetThreadInvoker();
        ResetInvoker();
    }
    if (!wildcardsStringId.IsEmpty())
        wildcardsString = FindConnectedObject<ConstStringObject>(
            *connector, wildcardsStringId.c_str(), log, "string");
    if (!directoryStringId.IsEmpty())
        directoryString = FindConnectedObject<ConstStringObject>(
            *connector, directoryStringId.c_str(), log, "string");
    for (auto [id, collection] : {std::pair{&filesCollectionId, &filesCollection},
                                  std::pair{&dirsCollectionId, &dirsCollection}})
    {
        if (id->IsEmpty())
            continue;
        *collection = FindCollectionObject(*connector, id->c_str(), log, "collection");
        if (*collection != nullptr)
            continue;
        // Asking names the item fields, so that a pre-processing pass keeps them in the model.
        for (const char* field : ScanFile::kItemFields)
            (void)connector->GetObject((std::string(id->c_str()) + "[]." + field).c_str());
    }
    // A missing string or folders collection does not make the bind fail.
    return filesCollection != nullptr;
}

void CScanDirectoryAction::Unbind()
{
    // Waiting comes first: until the scan has ended, its thread may still use the invoker and
    // compare the collection pointers that are cleared below.
    StopScan();
    if (invoker != nullptr)
        invoker->SetAccepting(false);
    // Destroying the invoker cancels a publication still queued on the model's thread.
    invoker.reset();
    modelInvoker = nullptr;
    directoryString = nullptr;
    wildcardsString = nullptr;
    filesCollection = nullptr;
    dirsCollection = nullptr;
}

// The flag is polled by ScanFolder at every entry and by RunScan before it publishes, so the wait
// lasts until the walk reaches its next check.
void CScanDirectoryAction::StopScan()
{
    isRunning.store(false);
    scanThread->Wait(System::kWaitInfinite);
}

void CScanDirectoryAction::ResetInvoker()
{
    invoker.reset();
    if (modelInvoker != nullptr)
        invoker = std::make_unique<System::CCancellableThreadInvoker>(modelInvoker);
}

void CScanDirectoryAction::Execute()
{
    // The scan thread reads patterns, scanDirectory and the wanted collections without a lock, so
    // it must have ended before any of them changes.
    StopScan();
    // A publication of the stopped (or finished) scan still queued would read the records the
    // new scan fills: it is cancelled with the invoker that carries it.
    if (isThreaded)
        ResetInvoker();
    // A bound string replaces the "wildcards" attribute at every run, even when it is empty, which
    // turns the filter off.
    if (wildcardsString != nullptr)
        wildcards = NormalizedPathText(wildcardsString->GetValue());
    // An empty type list means no filter on the extension, so files without one are listed as
    // well.
    if (fileTypes.Equals("*.*"))
        fileTypes.Clear();
    if (filesCollection == nullptr && dirsCollection == nullptr)
        return;
    patterns =
        wildcards.IsEmpty() ? std::vector<std::string>() : SplitActionList(wildcards.c_str());
    // Kept apart from the text, since RunScan treats a missing string and an empty one differently
    // when there are no root folders.
    isDirectoryGiven = directoryString != nullptr;
    scanDirectory = NormalizedPathText(isDirectoryGiven ? directoryString->GetValue() : "");
    // Set before the thread starts: a walk that finds the flag false ends at its first entry.
    isRunning.store(true);
    if (!isThreaded)
    {
        RunScan();
        return;
    }
    if (invoker == nullptr || !scanThread->Start(-1.0f))
        isRunning.store(false);
}

// Runs on the scan thread when threaded, otherwise inside Execute. It fills the record lists, then
// has Publish called on the model's thread.
void CScanDirectoryAction::RunScan()
{
    // A null list tells ScanFolder that this kind of entry is not wanted.
    RecordList* const files = filesCollection != nullptr ? &fileRecords : nullptr;
    RecordList* folders = nullptr;
    // When both ids name one collection, files and folders go into one list in the order of the
    // walk, and Publish fills the collection once.
    if (dirsCollection != nullptr)
        folders = dirsCollection == filesCollection ? &fileRecords : &folderRecords;
    fileRecords.clear();
    folderRecords.clear();

    const Core::CCharString noRelativeFolder;
    // Without a directory string the root folders are scanned, if there are any. With an empty
    // string they are scanned too, and any other text names the single folder to scan.
    if (!isDirectoryGiven || (scanDirectory.IsEmpty() && !rootFolders.empty()))
    {
        for (const Core::CCharString& root : rootFolders)
            ScanFolder(root, noRelativeFolder, files, folders, 0);
    }
    else if (!scanDirectory.IsEmpty())
    {
        // An empty folder with no root folder scans nothing: it would name the process's
        // current folder.
        Core::CCharString folder(scanDirectory);
        (void)System::ResolvePathInFolders(rootFolders, folder, true, -1);
        ScanFolder(folder, noRelativeFolder, files, folders, 0);
    }
    // A stopped scan publishes nothing, so the collections keep their earlier items. Its partial
    // records stay until the next run clears them.
    if (!isRunning.load())
        return;
    if (!isThreaded)
    {
        Publish();
        return;
    }
    // When the post is refused Publish will not run, so the records it would have released are
    // dropped here.
    if (!invoker->Post(&publishCommand, false))
    {
        fileRecords.clear();
        folderRecords.clear();
    }
}

// Walks one folder and calls itself for its subfolders. scannedFolder stays the same all the way
// down and relativeFolder grows, so that each record can give both its relative and its absolute
// path.
void CScanDirectoryAction::ScanFolder(const Core::CCharString& scannedFolder,
                                      const Core::CCharString& relativeFolder, RecordList* files,
                                      RecordList* folders, int depth)
{
    System::CSortedDirectoryWalker walker(JoinedPath(scannedFolder, relativeFolder.c_str()).c_str(),
                                          System::kSortByStem);
    for (walker.First(); !walker.IsDone() && isRunning.load(); walker.Next())
    {
        const char* const name = walker.GetCurrent();
        if (walker.IsDirectory() || files == nullptr)
        {
            // The entries for the folder itself and its parent would make the recursion repeat
            // itself or climb out of the scanned folder.
            if (Core::CCharString(name).Equals(".") || Core::CCharString(name).Equals(".."))
                continue;
            const Core::CCharString relative = JoinedPath(relativeFolder, name);
            // Patterns are matched against the path below the scanned folder, not the bare name. A
            // folder that fails them is left out of the list but is still entered, so matching
            // entries deeper down are found.
            const bool isFiltered =
                !patterns.empty() && !MatchesAnyPattern(relative.c_str(), patterns);
            if (folders != nullptr && !isFiltered)
                folders->push_back({scannedFolder, relativeFolder, Core::CCharString(name)});
            // The scanned folder has depth 0, so folders down to depth kMaxScanDepth are walked
            // and nothing below them is.
            const bool canEnter =
                walker.IsDirectory() && depth < kMaxScanDepth &&
                !ScanFile::IsSymbolicLink(JoinedPath(scannedFolder, relative.c_str()));
            if (isRecursive && canEnter)
                ScanFolder(scannedFolder, relative, files, folders, depth + 1);
            continue;
        }
        Core::CCharString relative = JoinedPath(relativeFolder, name);
        System::NormalizePath(relative);
        if (!patterns.empty() && !MatchesAnyPattern(relative.c_str(), patterns))
            continue;
        if (!fileTypes.IsEmpty())
        {
            const Core::CCharString extension(System::GetFileExtension(relative), true);
            const std::string word = std::string("*") + extension.c_str();
            // The extension is looked up as a whole entry of the semicolon-separated list, so a
            // type that is merely part of a longer one does not match.
            if (!Core::ContainsWholeWord(word.c_str(), fileTypes.c_str(), ';'))
                continue;
        }
        files->push_back({scannedFolder, relativeFolder, Core::CCharString(name)});
    }
}

// Runs on the model's thread after the walk has ended, so the record lists are no longer being
// written.
void CScanDirectoryAction::Publish()
{
    if (dirsCollection != nullptr && dirsCollection != filesCollection)
        FillCollection(*dirsCollection, folderRecords);
    if (filesCollection != nullptr)
        FillCollection(*filesCollection, fileRecords);
}

void CScanDirectoryAction::FillCollection(DataModel::ICollection& collection,
                                          RecordList& records) const
{
    // Sizing the collection once also removes items left from a longer earlier scan; no records
    // give an empty collection.
    collection.SetCount(static_cast<int>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i)
        FillItem(collection, static_cast<int>(i), records[i]);
    records.clear();
    // Clearing alone would keep the memory of a large scan until the next one.
    records.shrink_to_fit();
}

void CScanDirectoryAction::FillItem(DataModel::ICollection& collection, int index,
                                    const CRecord& record) const
{
    // The count is normally set by FillCollection already. A collection that does not grow when
    // asked loses this record instead of being read past its end.
    if (index >= collection.GetCount())
    {
        collection.SetCount(index + 1);
        if (index >= collection.GetCount())
            return;
    }
    const DataModel::ICollectionItem* const item = collection.GetItem(index);
    // Only "name" depends on "file_extensions"; the three paths keep the extension, so they still
    // lead to the file.
    const Core::CCharString name =
        keepsExtensions ? record.name
                        : Core::CCharString(System::GetFileNameWithoutExtension(record.name), true);
    const Core::CCharString relative = JoinedPath(record.relativeFolder, record.name.c_str());
    Core::CCharString absolute = JoinedPath(record.scannedFolder, relative.c_str());
    System::NormalizePath(absolute);
    Core::CCharString path(absolute);
    // A negative result means that no root folder contains the path, and "path" is then the
    // absolute one.
    if (System::MakePathRelativeToFolders(rootFolders, path) < 0)
        path = absolute;
    const Core::CCharString* const values[] = {&name, &relative, &absolute, &path};
    for (std::size_t k = 0; k < std::size(ScanFile::kItemFields); ++k)
    {
        if (DataModel::StringObject* const field = FindItemString(item, ScanFile::kItemFields[k]))
            SetCaptured(*field, values[k]->c_str());
    }
}

} // namespace Mirren::AppEngine::ModelActions
