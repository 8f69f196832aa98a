// The "ScanDirectory" model action: lists the files and folders of a folder (or of root folders),
// filtered by wildcards and file types, into skin collections; skins build file browsers on it.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/ModelActions/ModelActionFactory.h"
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/System/FolderList.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel
{
class ICollection;
} // namespace Mirren::DataModel

namespace Mirren::System
{
class CCancellableThreadInvoker;
class CCommandThread;
class IThreadInvoker;
} // namespace Mirren::System

namespace Mirren::AppEngine::ModelActions
{

// Attributes: "directory_string_id", "root_path", "wildcards", "wildcards_string_id",
// "file_types", "files_collection_id", "dirs_collection_id", "recursive", "threaded",
// "file_extensions". Each item gets the strings "name", "relative_path", "absolute_path" and
// "path" (those it has).
//
// Threads: everything but the scan runs on the model's thread. A threaded scan runs on a new
// thread per Execute and hands its records to the model's thread through a cancellable invoker;
// Execute and Unbind stop a running scan and wait for it, and a publication still queued is
// dropped. Folders reached through a symbolic link are listed but never entered.
class CScanDirectoryAction final : public CBaseCustomAction
{
public:
    explicit CScanDirectoryAction(const Containers::IConstNamedAttributes& attributes);
    CScanDirectoryAction(const CScanDirectoryAction&) = delete;
    CScanDirectoryAction& operator=(const CScanDirectoryAction&) = delete;
    ~CScanDirectoryAction() override;

    // True when the files collection was found.
    bool Bind(IAppModelConnect* connector) override;
    void Unbind() override;
    void Execute() override;

private:
    struct CRecord
    {
        Core::CCharString scannedFolder;
        Core::CCharString relativeFolder;
        Core::CCharString name;
    };
    using RecordList = std::vector<CRecord>;

    void StopScan();
    void ResetInvoker();
    void RunScan();
    void ScanFolder(const Core::CCharString& scannedFolder, const Core::CCharString& relativeFolder,
                    RecordList* files, RecordList* folders, int depth);
    void Publish();
    void FillCollection(DataModel::ICollection& collection, RecordList& records) const;
    void FillItem(DataModel::ICollection& collection, int index, const CRecord& record) const;

    Core::CCharString directoryStringId;
    Core::CCharString wildcardsStringId;
    Core::CCharString filesCollectionId;
    Core::CCharString dirsCollectionId;
    Core::CCharString wildcards;
    Core::CCharString fileTypes;
    System::CFolderList rootFolders;
    bool isRecursive = false;
    bool isThreaded = false;
    bool keepsExtensions = false;

    ConstStringObject* directoryString = nullptr;
    ConstStringObject* wildcardsString = nullptr;
    DataModel::ICollection* filesCollection = nullptr;
    DataModel::ICollection* dirsCollection = nullptr;
    System::IThreadInvoker* modelInvoker = nullptr;
    std::unique_ptr<System::CCancellableThreadInvoker> invoker;

    // Read on the model's thread before a scan starts; the scan reads only these copies.
    Core::CCharString scanDirectory;
    bool isDirectoryGiven = false;
    std::vector<std::string> patterns;

    Core::TCommand<CScanDirectoryAction> scanCommand{this, &CScanDirectoryAction::RunScan};
    std::unique_ptr<System::CCommandThread> scanThread;
    std::atomic<bool> isRunning{false};
    RecordList fileRecords;
    RecordList folderRecords;
    Core::TCommand<CScanDirectoryAction> publishCommand{this, &CScanDirectoryAction::Publish};
};

} // namespace Mirren::AppEngine::ModelActions

namespace Mirren::AppEngine::ModelActions
{

// Registered with every model factory as "ScanDirectory".
using CScanDirectoryActionFactory = TModelActionFactory<CScanDirectoryAction>;

} // namespace Mirren::AppEngine::ModelActions
