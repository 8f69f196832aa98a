// Which object of a description's metadata reads or writes a file of a given format: the one
// named after the file's extension, else the one that takes any file.
#pragma once

namespace Mirren::Runtime
{
class INamedObjectsFactory;
}

namespace Mirren::DataModel
{

// The object that handles the file at path, created as interfaceId by metadata and owned by the
// caller (converted to void*: cast it back to exactly that interface). Asks first for the file
// name's extension followed by suffix, in lower case ("Loop.WAV" with "_file_loader" asks for
// "wav_file_loader"), then for fallbackName exactly as given. Null, without asking anything,
// when the file name has no extension (no "." in the name after the last folder separator, or
// nothing after it); null when neither object exists.
[[nodiscard]] void* CreateFileObject(const Runtime::INamedObjectsFactory& metadata,
                                     const char* path, const char* suffix, const char* fallbackName,
                                     const char* interfaceId);

} // namespace Mirren::DataModel
