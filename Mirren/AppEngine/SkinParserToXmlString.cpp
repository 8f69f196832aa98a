// Writing unhandled skin elements back as XML text.
#include "Mirren/AppEngine/SkinParserToXmlString.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Serialization/TextEncoding.h"

#include <memory>

namespace Mirren::AppEngine
{

// The base class goes first, so a registered element acts and writes nothing. For an unhandled one
// the tag is written, but the result is still the base's.
bool CSkinParserToXmlString::DispatchStartHandler(
    const char* name, const Containers::IConstNamedAttributes& attributes, bool& handled)
{
    const bool result = CSkinParser::DispatchStartHandler(name, attributes, handled);
    if (!handled)
    {
        output.Append("<");
        output.Append(name);
        Containers::ForEachAttribute(attributes,
                                     [&](const char* key, const char* value)
                                     {
                                         const std::unique_ptr<char[]> escaped(
                                             Serialization::EscapeXmlText(value));
                                         output.Append(" ");
                                         output.Append(key);
                                         output.Append("=\"");
                                         // A null from the escaping is written as an empty value,
                                         // so the quotes stay paired.
                                         output.Append(escaped != nullptr ? escaped.get() : "");
                                         output.Append("\"");
                                     });
        output.Append(">\n");
    }
    // Set for written elements too, so the caller does not take them for unknown ones.
    handled = true;
    return result;
}

// Mirrors the start handler: only an element the base leaves unhandled gets an end tag here.
bool CSkinParserToXmlString::DispatchEndHandler(const char* name, bool& handled)
{
    bool result = CSkinParser::DispatchEndHandler(name, handled);
    if (!handled)
    {
        output.Append("</");
        output.Append(name);
        output.Append(">\n");
        // Having written the tag counts as success, whatever the base returned.
        result = true;
    }
    handled = true;
    return result;
}

} // namespace Mirren::AppEngine
