// The attributes of one element as the XML reader delivers them, turned into the framework's
// UTF-8 attribute set that element handlers read.
#pragma once

#include "Mirren/Containers/NamedAttributes.h"

#include <xercesc/util/XercesDefs.hpp>

#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class Attributes;
XERCES_CPP_NAMESPACE_END

namespace Mirren::AppEngine
{

// Qualified names (a prefix stays part of the name) and values, converted from UTF-16 (a lone
// surrogate becomes U+FFFD); a name given twice keeps its later value. Lives for one element.
class CXMLNamedAttributes : public Containers::CNamedAttributes
{
public:
    explicit CXMLNamedAttributes(const XERCES_CPP_NAMESPACE::Attributes& attributes);
};

// A text of the reader (null reads as empty) in UTF-8, a lone surrogate as U+FFFD.
[[nodiscard]] std::string XMLTextToUTF8(const XMLCh* text);

} // namespace Mirren::AppEngine
