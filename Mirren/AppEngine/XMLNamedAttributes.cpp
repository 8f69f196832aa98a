// Converting the reader's attribute list to UTF-8.
#include "Mirren/AppEngine/XMLNamedAttributes.h"

#include "Mirren/System/UTF8.h"

#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/XMLString.hpp>

#include <string>

namespace Mirren::AppEngine
{

std::string XMLTextToUTF8(const XMLCh* text)
{
    if (text == nullptr)
        return std::string();
    // The length is counted in UTF-16 units up to the closing zero, as the view needs it: a
    // character stored as a surrogate pair counts as 2.
    const XMLSize_t length = XERCES_CPP_NAMESPACE::XMLString::stringLen(text);
    return System::UTF16ToUTF8(std::u16string_view(text, length));
}

CXMLNamedAttributes::CXMLNamedAttributes(const XERCES_CPP_NAMESPACE::Attributes& attributes)
{
    const XMLSize_t count = attributes.getLength();
    // For an element without attributes the count is 0 and the set stays empty.
    for (XMLSize_t i = 0; i < count; ++i)
    {
        const std::string name = XMLTextToUTF8(attributes.getQName(i));
        const std::string value = XMLTextToUTF8(attributes.getValue(i));
        SetValue(name.c_str(), value.c_str());
    }
}

} // namespace Mirren::AppEngine
