// A skin parser that writes the elements nobody handles back as XML text: how the recorded
// children of an inline SVG element become the SVG document.
#pragma once

#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Core/CharString.h"

namespace Mirren::AppEngine
{

// Registered elements (the directives among them) still act. Every element without handler is
// written as a start tag with its attributes (values escaped for XML) on a line of its own and
// an explicit end tag on another; no text and no declaration are written.
class CSkinParserToXmlString : public CSkinParser
{
public:
    using CSkinParser::CSkinParser;

    [[nodiscard]] const Core::CCharString& GetOutput() const noexcept { return output; }
    void ClearOutput() { output.Clear(); }

protected:
    bool DispatchStartHandler(const char* name, const Containers::IConstNamedAttributes& attributes,
                              bool& handled) override;
    bool DispatchEndHandler(const char* name, bool& handled) override;

private:
    Core::CCharString output;
};

} // namespace Mirren::AppEngine
