// The copyable part of a skin parser's state.
#include "Mirren/AppEngine/SkinParserContext.h"

#include "Mirren/AppEngine/DefineParser.h"
#include "Mirren/AppEngine/TemplateParser.h"

namespace Mirren::AppEngine
{

CSkinParserContext::CSkinParserContext(Core::IMessageLog* log)
    : templates(std::make_unique<CTemplateParser>("TEMPLATE", "TEMPLATE_INNER_CONTENT", log)),
      definitions(std::make_unique<CDefineParser>(log))
{
}

CSkinParserContext::~CSkinParserContext() = default;

} // namespace Mirren::AppEngine
