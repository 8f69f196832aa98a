// Model objects that write their value into a file the user chose (exporting the audio data of a
// slot, for example).
#pragma once

namespace Mirren::DataModel
{

class IFileSaver
{
public:
    // Dynamic objects answer this face by the id; lookups name it, so it never changes.
    static constexpr const char* kInterfaceId = "{E706244D-E092-4670-BF22-3556D6B36683}";

    // Saves the object's current value to the file at path (UTF-8). False when it could not.
    [[nodiscard]] virtual bool Save(const char* path) = 0;
    virtual ~IFileSaver() {}
};

} // namespace Mirren::DataModel
