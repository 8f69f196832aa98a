// The attributes from which the builder makes the content widget of a skin window.
#pragma once

namespace Mirren::Containers
{
class CNamedAttributes;
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::AppEngine
{

// content becomes a copy of the window element's attributes with "<id>.content" as id (when the
// id is not empty), without "display", "visible", "opacity", "h_position" and "v_position",
// which belong to the window, and with "mouse_sensitive" "true".
void MakeWindowContentAttributes(Containers::CNamedAttributes& content,
                                 const Containers::IConstNamedAttributes& element);

} // namespace Mirren::AppEngine
