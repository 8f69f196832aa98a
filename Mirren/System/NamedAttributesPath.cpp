// Attribute values read as paths against a base folder.
#include "Mirren/System/NamedAttributesPath.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/System/Path.h"

#include <utility>

namespace Mirren::System
{

char* GetPathValue(const Containers::IConstNamedAttributes& attributes, const char* name,
                   const char* baseFolder)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr)
        return nullptr;
    Core::CCharString path(value);
    NormalizePath(path);
    // An empty value is not absolute, so the result is the normalised baseFolder itself.
    if (!IsAbsolutePath(path))
    {
        Core::CCharString joined(baseFolder);
        AppendPathComponent(joined, path.c_str());
        // A leading ".." outlives the first NormalizePath because nothing precedes it; once
        // joined, it can cancel the last folder of baseFolder. Without this second pass it would
        // stay in the result.
        NormalizePath(joined);
        path = std::move(joined);
    }
    return path.Duplicate();
}

} // namespace Mirren::System
