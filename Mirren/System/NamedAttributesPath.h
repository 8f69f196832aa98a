// Paths written in attributes (skin elements, settings): read relative to the folder of the file
// that holds them, so a skin can name its images beside itself.
#pragma once

namespace Mirren::Containers
{
class IConstNamedAttributes;
}

namespace Mirren::System
{

// The value of name read as a path: normalised, kept when absolute, otherwise appended to
// baseFolder (null reads as "") and normalised again, so "../img/a.png" against "/skins/dark"
// gives "/skins/img/a.png". A new array (new char[]) that the caller releases with delete[];
// null only when the attribute is absent or has no value.
[[nodiscard]] char* GetPathValue(const Containers::IConstNamedAttributes& attributes,
                                 const char* name, const char* baseFolder);

} // namespace Mirren::System
