// The part of a skin parser's state that another parser can take over: what a sub-skin or a
// collection item read later needs of the place where it was declared.
#pragma once

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"

#include <memory>

namespace Mirren::Core
{
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{

class CDefineParser;
class CTemplateParser;

// Flags of CSkinParser::SaveContext, combined with '|'.
inline constexpr int kSkinContextFiles = 1;
inline constexpr int kSkinContextVariables = 2;
inline constexpr int kSkinContextTemplates = 4;
// Restored definitions join the live ones; a name defined there keeps its own.
inline constexpr int kSkinContextDefinitions = 8;

// A plain record. The include root travels with the files: a restored base folder keeps the
// confinement it was read under.
struct CSkinParserContext
{
    // log (borrowed, null allowed) receives the template recorder's messages.
    explicit CSkinParserContext(Core::IMessageLog* log = nullptr);
    ~CSkinParserContext();
    CSkinParserContext(const CSkinParserContext&) = delete;
    CSkinParserContext& operator=(const CSkinParserContext&) = delete;

    // Never null: recorder "TEMPLATE" with the marker "TEMPLATE_INNER_CONTENT".
    std::unique_ptr<CTemplateParser> templates;
    // Never null; reports to the same log.
    std::unique_ptr<CDefineParser> definitions;
    Containers::CNamedAttributes variables;
    Core::CCharString baseDirectory;
    Core::CCharString currentFile;
    Core::CCharString includeRoot;
};

} // namespace Mirren::AppEngine
