// Model objects that take their value from a file the user chose (an audio file dropped on a
// sampler slot, a plug-in file on a hosted-plug-in slot).
#pragma once

namespace Mirren::DataModel
{

class IFileLoader
{
public:
    // Dynamic objects answer this face by the id; lookups name it, so it never changes.
    static constexpr const char* kInterfaceId = "{8F8BF8FC-C260-4D18-9054-A725DBF8F679}";

    // Loads the file at path (UTF-8) into the object. False when the file could not be loaded;
    // the object is then unchanged.
    [[nodiscard]] virtual bool Load(const char* path) = 0;
    virtual ~IFileLoader() {}
};

} // namespace Mirren::DataModel
