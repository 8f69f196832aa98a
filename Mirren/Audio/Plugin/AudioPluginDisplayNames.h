// The "display_name" metadata entries of a plug-in's parameters, followed on the shared
// message-loop thread, so that the format adapter can tell its host that parameter titles
// changed.
#pragma once

#include "Mirren/Containers/Vector.h"

#include <memory>
#include <vector>

namespace Mirren::Core
{
class ICommand;
} // namespace Mirren::Core

namespace Mirren::System
{
class IThreadInvoker;
} // namespace Mirren::System

namespace Mirren::DataModel
{
template<typename T, typename Info>
class TIConstCaptureObject;
namespace Objects
{
class IConstParamInfo;
class IConstStringInfo;
} // namespace Objects
} // namespace Mirren::DataModel

namespace Mirren::Audio::Plugin
{

// Owned by the plug-in internals; built and released on the thread that builds them.
class CAudioPluginDisplayNames
{
public:
    using IConstParamInfos = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;
    using DisplayName =
        DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;

    CAudioPluginDisplayNames();
    CAudioPluginDisplayNames(const CAudioPluginDisplayNames&) = delete;
    CAudioPluginDisplayNames& operator=(const CAudioPluginDisplayNames&) = delete;
    // Releases what Connect made.
    ~CAudioPluginDisplayNames();

    // For every input, then every output description that has metadata with a "display_name"
    // entry: an object of that entry whose change event fires on invoker's thread, with changed
    // (borrowed) listening to it. The others get none.
    void Connect(const IConstParamInfos& inputs, const IConstParamInfos& outputs,
                 System::IThreadInvoker& invoker, Core::ICommand& changed);
    // Detaches the listener from every object and releases them all. Harmless twice.
    void Release() noexcept;

    // The object of input (output) parameter index; null when it has none.
    [[nodiscard]] DisplayName* GetInput(int index) const noexcept;
    [[nodiscard]] DisplayName* GetOutput(int index) const noexcept;

private:
    using Names = std::vector<std::unique_ptr<DisplayName>>;
    void ConnectList(const IConstParamInfos& infos, Names& names, System::IThreadInvoker& invoker);

    Names inputNames;
    Names outputNames;
    Core::ICommand* listener = nullptr;
};

} // namespace Mirren::Audio::Plugin
