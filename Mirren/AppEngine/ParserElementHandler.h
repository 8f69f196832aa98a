// The sink of skin elements: what the skin parser hands every element start and end to, and what
// recorded template content is replayed into, so that a replayed element takes the same road as
// a read one.
#pragma once

#include "Mirren/Containers/NamedAttributes.h"

namespace Mirren::AppEngine
{

class IParserElementHandler
{
public:
    // name is the element's UTF-8 name, prefix included; attributes live for this call only.
    // False when the element failed; reading goes on either way.
    virtual bool OnElementStart(const char* name,
                                const Containers::IConstNamedAttributes& attributes) = 0;
    // The same for an element played from a recorded template, whose attribute set the caller
    // drops afterwards: the handler may change it and keep nothing of it, which spares it a copy.
    virtual bool OnPlayedElementStart(const char* name, Containers::CNamedAttributes& attributes)
    {
        return OnElementStart(name, attributes);
    }
    virtual bool OnElementEnd(const char* name) = 0;
    virtual ~IParserElementHandler() {}
};

} // namespace Mirren::AppEngine
