// A Linux VST3 bundle loaded the way hosts load one: the module inside the bundle opened,
// entered, and its factory taken.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <string>

namespace Corvex::VST3Host
{

// Holds one factory reference; leaves the module (factory released, ModuleExit) when destroyed,
// and keeps it mapped until the process ends. One thread.
class CVST3Bundle
{
public:
    CVST3Bundle() = default;
    CVST3Bundle(const CVST3Bundle&) = delete;
    CVST3Bundle& operator=(const CVST3Bundle&) = delete;
    ~CVST3Bundle();

    // bundlePath: "X.vst3" (the module is X.vst3/Contents/x86_64-linux/X.so). False with a
    // message in error when the module does not open, lacks an entry point, refuses the entry
    // or gives no factory.
    [[nodiscard]] bool Load(const std::string& bundlePath, std::string& error);
    [[nodiscard]] Steinberg::IPluginFactory* GetFactory() const noexcept { return factory; }

    // The module file inside a bundle.
    [[nodiscard]] static std::string GetModulePath(const std::string& bundlePath);

private:
    void Unload();

    void* handle = nullptr;
    bool isEntered = false;
    Steinberg::IPluginFactory* factory = nullptr;
};

} // namespace Corvex::VST3Host
