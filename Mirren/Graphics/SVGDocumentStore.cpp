// The process's SVG documents: parsed once per file and state of the file, shared under a lock per
// document, and prepared for a folder on a thread of their own.
#include "Mirren/Graphics/SVGDocumentStore.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Mirren::Graphics
{
namespace
{

// The documents kept at most; the next one empties the store first (images handed out keep
// their documents alive). The shipped skin has a few dozen.
constexpr std::size_t kMaxStoredDocuments = 512;
constexpr char kSVGSuffix[] = ".svg";

// A parsed document that any number of threads draw, one at a time.
class CLockedSVGImage final : public virtual IConstSVGImage
{
public:
    explicit CLockedSVGImage(std::unique_ptr<IConstSVGImage> image) : image(std::move(image)) {}

    [[nodiscard]] double GetWidth() const override { return image->GetWidth(); }
    [[nodiscard]] double GetHeight() const override { return image->GetHeight(); }
    void Draw(IDrawSurface& surface) const override
    {
        const std::lock_guard<std::mutex> guard(drawLock);
        image->Draw(surface);
    }

private:
    const std::unique_ptr<IConstSVGImage> image;
    // The parsed document is drawn by one thread at a time.
    mutable std::mutex drawLock;
};

// One caller's image over a shared document.
class CSharedSVGImage final : public virtual IConstSVGImage
{
public:
    explicit CSharedSVGImage(std::shared_ptr<const IConstSVGImage> document)
        : document(std::move(document))
    {
    }

    [[nodiscard]] double GetWidth() const override { return document->GetWidth(); }
    [[nodiscard]] double GetHeight() const override { return document->GetHeight(); }
    void Draw(IDrawSurface& surface) const override { document->Draw(surface); }

private:
    const std::shared_ptr<const IConstSVGImage> document;
};

// What tells one state of a file from another.
struct CFileStamp
{
    off_t bytes = -1;
    timespec changed{};

    [[nodiscard]] bool operator==(const CFileStamp& other) const
    {
        return bytes == other.bytes && changed.tv_sec == other.changed.tv_sec &&
               changed.tv_nsec == other.changed.tv_nsec;
    }
};

bool GetFileStamp(const char* path, CFileStamp& stamp)
{
    struct stat status
    {
    };
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    stamp.bytes = status.st_size;
    stamp.changed = status.st_mtim;
    return true;
}

bool HasSVGSuffix(const char* name)
{
    const std::size_t length = std::strlen(name);
    const std::size_t suffixLength = sizeof(kSVGSuffix) - 1;
    return length > suffixLength && strcasecmp(name + length - suffixLength, kSVGSuffix) == 0;
}

class CSVGDocumentStore
{
public:
    CSVGDocumentStore() = default;
    CSVGDocumentStore(const CSVGDocumentStore&) = delete;
    CSVGDocumentStore& operator=(const CSVGDocumentStore&) = delete;
    ~CSVGDocumentStore() { Wait(); }

    std::shared_ptr<const IConstSVGImage> Get(const char* path)
    {
        CFileStamp stamp;
        if (!GetFileStamp(path, stamp))
            return nullptr;
        {
            const std::lock_guard<std::mutex> guard(lock);
            const auto found = documents.find(path);
            if (found != documents.end() && found->second.stamp == stamp)
                return found->second.document;
        }
        // Parsed outside the lock; two threads meeting a new file both parse it, and the last to
        // store wins.
        std::unique_ptr<IConstSVGImage> parsed(CreateSVGImageFromFile(path));
        if (!parsed)
            return nullptr;
        auto document = std::make_shared<const CLockedSVGImage>(std::move(parsed));
        const std::lock_guard<std::mutex> guard(lock);
        if (documents.size() >= kMaxStoredDocuments)
            documents.clear();
        documents[path] = {document, stamp};
        return document;
    }

    void PrepareInBackground(const char* folder)
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (isPreparationStarted)
            return;
        isPreparationStarted = true;
        std::string path(folder);
        // "/a/" and "/a" name one folder; the paths listed must be the ones skins ask for.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        preparation = std::thread([this, path = std::move(path)] { PrepareFolder(path); });
    }

    void Wait()
    {
        std::thread finishing;
        {
            const std::lock_guard<std::mutex> guard(lock);
            finishing = std::move(preparation);
        }
        if (finishing.joinable())
            finishing.join();
    }

private:
    struct CEntry
    {
        std::shared_ptr<const IConstSVGImage> document;
        CFileStamp stamp;
    };

    // The SVG files of folder and of the folders directly in it (a skin keeps its pictures in
    // folders beside its file).
    void PrepareFolder(const std::string& folder)
    {
        std::vector<std::string> paths;
        std::vector<std::string> folders;
        ListFolder(folder, paths, &folders);
        for (const std::string& inner : folders)
            ListFolder(inner, paths, nullptr);
        for (const std::string& path : paths)
            static_cast<void>(Get(path.c_str()));
    }

    // Adds the SVG files of folder to paths, and its folders to folders when given.
    static void ListFolder(const std::string& folder, std::vector<std::string>& paths,
                           std::vector<std::string>* folders)
    {
        DIR* const directory = opendir(folder.c_str());
        if (directory == nullptr)
            return;
        while (const dirent* const entry = readdir(directory))
        {
            const std::string path = folder + "/" + entry->d_name;
            struct stat status
            {
            };
            if (entry->d_name[0] == '.' || stat(path.c_str(), &status) != 0)
                continue;
            if (S_ISDIR(status.st_mode) && folders != nullptr)
                folders->push_back(path);
            else if (S_ISREG(status.st_mode) && HasSVGSuffix(entry->d_name))
                paths.push_back(path);
        }
        closedir(directory);
    }

    std::mutex lock;
    std::unordered_map<std::string, CEntry> documents;
    bool isPreparationStarted = false;
    std::thread preparation;
};

// Made at the first use; destroyed when the process ends or the module is unloaded, after the
// preparation's thread ended.
CSVGDocumentStore& GetStore()
{
    static CSVGDocumentStore store;
    return store;
}

} // namespace

IConstSVGImage* CreateStoredSVGImage(const char* path)
{
    if (path == nullptr)
        return nullptr;
    try
    {
        std::shared_ptr<const IConstSVGImage> document = GetStore().Get(path);
        return document ? new CSharedSVGImage(std::move(document)) : nullptr;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void PrepareSVGFolderInBackground(const char* folder)
{
    if (folder == nullptr || *folder == '\0')
        return;
    try
    {
        GetStore().PrepareInBackground(folder);
    }
    catch (const std::exception&)
    {
        // No thread to be had (or no memory): the documents are parsed when first asked for.
    }
}

void WaitForSVGFolderPreparation()
{
    GetStore().Wait();
}

} // namespace Mirren::Graphics
