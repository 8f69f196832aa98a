// The process-wide registry of the loaded shared and global plug-in models: one model per model
// file, counted by the plug-in models that use it, destroyed with the last of them.
#pragma once

#include <memory>

namespace Mirren::AppEngine
{
class CSkinModel;
} // namespace Mirren::AppEngine

namespace Mirren::Audio::Plugin
{

// Keyed by the exact text of the model file's path. The plug-in models call it on the shared
// message-loop thread, where their models live; a lock guards only the map, so that the counts
// may be read elsewhere for diagnosis and tests. No model is destroyed under that lock.
class CSharedModelRegistry
{
public:
    // The model registered under path with one more reference, or null when none is.
    [[nodiscard]] static AppEngine::CSkinModel* Acquire(const char* path);
    // Registers model under path with one reference. False (model destroyed) when path is
    // taken already.
    static bool Add(const char* path, std::unique_ptr<AppEngine::CSkinModel> model);
    // Drops one reference; the last one removes the entry and destroys its model. Nothing when
    // path is not registered.
    static void Release(const char* path);

    // How many models are registered, and how many references the one under path has (0: none).
    [[nodiscard]] static int GetModelCount();
    [[nodiscard]] static int GetReferenceCount(const char* path);
};

} // namespace Mirren::Audio::Plugin
