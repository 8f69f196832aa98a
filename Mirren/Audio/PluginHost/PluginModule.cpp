// Module loading over dlopen: the reference count that Linux does not publish is kept here, per
// handle, for the references these functions take.
#include "Mirren/Audio/PluginHost/PluginModule.h"

#include "Mirren/Core/CharString.h"

#include <dlfcn.h>
#include <link.h>

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr std::string_view kBundleExtension = ".vst3";
// Where a bundle keeps its library for this platform.
constexpr std::string_view kBundleLibraryFolder = "/Contents/x86_64-linux/";
constexpr std::string_view kLibraryExtension = ".so";

// The references taken through LoadPluginModule and not yet freed, per handle.
class CLoadCounts
{
public:
    void Add(PluginModule module)
    {
        const std::lock_guard<std::mutex> guard(mutex);
        ++counts[module];
    }

    void Remove(PluginModule module)
    {
        const std::lock_guard<std::mutex> guard(mutex);
        const auto found = counts.find(module);
        if (found == counts.end())
            return;
        // At 0 the loader may unmap the module and hand its handle to another one.
        if (--found->second == 0)
            counts.erase(found);
    }

    [[nodiscard]] uint32_t Get(PluginModule module)
    {
        const std::lock_guard<std::mutex> guard(mutex);
        const auto found = counts.find(module);
        return found == counts.end() ? 0 : found->second;
    }

private:
    std::mutex mutex;
    std::unordered_map<PluginModule, uint32_t> counts;
};

CLoadCounts& GetLoadCounts()
{
    static CLoadCounts counts;
    return counts;
}

// The library to open for path: the path itself, or the library inside a bundle.
std::string GetLibraryPath(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (!path.ends_with(kBundleExtension))
        return std::string(path);
    const size_t separator = path.rfind('/');
    const size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
    const std::string_view name =
        path.substr(nameStart, path.size() - nameStart - kBundleExtension.size());
    std::string library(path);
    library.append(kBundleLibraryFolder).append(name).append(kLibraryExtension);
    return library;
}

void StoreLoadError(Core::CCharString* loadError)
{
    if (loadError == nullptr)
        return;
    const char* reason = dlerror();
    *loadError = reason != nullptr ? reason : "the module could not be loaded";
}

} // namespace

PluginModule LoadPluginModule(const char* path, bool* newlyLoaded, Core::CCharString* loadError)
{
    if (path == nullptr || *path == 0)
    {
        if (newlyLoaded != nullptr)
            *newlyLoaded = true;
        if (loadError != nullptr)
            *loadError = "no module path";
        return nullptr;
    }
    const std::string library = GetLibraryPath(path);
    if (newlyLoaded != nullptr)
    {
        // RTLD_NOLOAD finds a mapped module only, taking a reference to it as a load does.
        PluginModule found = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        *newlyLoaded = found == nullptr;
        if (found != nullptr)
        {
            GetLoadCounts().Add(found);
            return found;
        }
    }
    PluginModule module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        StoreLoadError(loadError);
        return nullptr;
    }
    GetLoadCounts().Add(module);
    return module;
}

void* GetPluginModuleEntry(PluginModule module, const char* name)
{
    if (module == nullptr || name == nullptr)
        return nullptr;
    void* entry = dlsym(module, name);
    if (entry == nullptr)
        return nullptr;
    // dlsym also searches the module's dependencies; only the module's own export counts.
    link_map* moduleMap = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &moduleMap) != 0)
        return nullptr;
    Dl_info info{};
    link_map* entryMap = nullptr;
    if (dladdr1(entry, &info, reinterpret_cast<void**>(&entryMap), RTLD_DL_LINKMAP) == 0)
        return nullptr;
    return entryMap == moduleMap ? entry : nullptr;
}

bool FreePluginModule(PluginModule module)
{
    if (module == nullptr)
        return false;
    // The count drops first: once dlclose returns, another load may receive the same handle.
    GetLoadCounts().Remove(module);
    return dlclose(module) == 0;
}

uint32_t GetPluginModuleLoadCount(PluginModule module)
{
    if (module == nullptr)
        return 0;
    return GetLoadCounts().Get(module);
}

} // namespace Mirren::Audio::PluginHost
