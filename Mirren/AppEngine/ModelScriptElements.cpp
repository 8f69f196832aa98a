// The creators of the MODEL elements that hand scripts to the model's script engine: script
// files and inline scripts (SCRIPT) and the script classes of model objects
// (SCRIPT_OBJECT_CLASS). Not RT: parse time only.
#include "Mirren/AppEngine/AppScriptEngine.h"
#include "Mirren/AppEngine/ModelFactoryOperations.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/System/Path.h"

#include <memory>
#include <string>

namespace Mirren::AppEngine
{
namespace ModelScriptElements
{

using Containers::IConstNamedAttributes;

void LogMessage(const CSkinModelFactory& factory, int32_t type, const char* text)
{
    if (Core::IMessageLog* const log = factory.GetMessageLog(); log != nullptr)
        log->Log(type, text, Core::kMessageLevelEssential);
}

// The loading side of the reference model's engine; a missing engine, or one that loads no
// script, is warned about as "<element>: current engine does not supports scripts.".
[[nodiscard]] IScriptSectionLoader* FindSectionLoader(CSkinModelFactory& factory,
                                                      const char* element)
{
    auto* const loader = dynamic_cast<IScriptSectionLoader*>(factory.GetScriptEngine());
    if (loader == nullptr)
        LogMessage(factory, Core::kMessageTypeWarning,
                   (std::string(element) + ": current engine does not supports scripts.").c_str());
    return loader;
}

// path + "#" + n for the n-th script of path in this build.
[[nodiscard]] std::string NextSectionName(CSkinModelFactory& factory, const char* path)
{
    const int count = ++factory.GetScriptUseCounts()[Core::CCharString(path)];
    return std::string(path) + "#" + std::to_string(count);
}

// The file run through the skin preprocessor, then compiled as its own section. A file that
// cannot be read is logged and the element still succeeds.
bool LoadPreprocessedFile(CSkinModelFactory& factory, CSkinParser& parser,
                          IScriptSectionLoader& loader, const char* path)
{
    char* read = nullptr;
    if (!LoadTextFile(path, read, factory.GetMessageLog()))
    {
        delete[] read;
        return true;
    }
    const std::unique_ptr<char[]> text(read);
    const Core::CCharString savedFile(parser.GetCurrentFile());
    parser.SetCurrentFile(path);
    const std::unique_ptr<char[]> expanded(
        parser.ExpandSkinText(text != nullptr ? text.get() : ""));
    parser.SetCurrentFile(savedFile.c_str());
    return loader.LoadScript(NextSectionName(factory, path).c_str(),
                             expanded != nullptr ? expanded.get() : "", factory.GetMessageLog(), 0);
}

bool LoadScriptSource(CSkinModelFactory& factory, IScriptSectionLoader& loader,
                      const IConstNamedAttributes& attributes, const char* source)
{
    CSkinParser* const parser = factory.GetParser();
    if (parser == nullptr)
        return false;
    Core::CCharString path(source);
    System::MakeAbsolutePath(path, parser->GetBaseDirectory());
    // An existing file is read only under the skin's folder; a missing one is reported by the
    // reading below.
    if (parser->FileExistsCached(path.c_str()) && !parser->IsReadableFile(path.c_str()))
        return false;
    if (!attributes.IsTrue("preprocess"))
        return loader.LoadScriptFile(path.c_str(), factory.GetMessageLog());
    return LoadPreprocessedFile(factory, *parser, loader, path.c_str());
}

bool CreateScript(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    const char* const source = attributes.GetValue("src");
    const char* const script = attributes.GetValue("script");
    if (source == nullptr && script == nullptr)
    {
        LogMessage(factory, Core::kMessageTypeError, "SCRIPT: missing mandatory src attribute.");
        return false;
    }
    IScriptSectionLoader* const loader = FindSectionLoader(factory, "SCRIPT");
    if (loader == nullptr)
        return false;
    if (factory.GetParentModel() != nullptr)
    {
        LogMessage(factory, Core::kMessageTypeError,
                   "cannot use SCRIPT tag inside of a collection - tag is ignored.");
        return false;
    }
    ISkinModelExposure* const exposed = factory.GetExposedIds();
    if (!factory.IsPreParsed() && exposed != nullptr)
        factory.AddIdList(attributes.GetValue("requires"), exposed);
    if (script == nullptr || *script == 0)
        return source == nullptr || *source == 0 ||
               LoadScriptSource(factory, *loader, attributes, source);
    const CSkinParser* const parser = factory.GetParser();
    const char* const file = parser != nullptr ? parser->GetCurrentFile() : "";
    return loader->LoadScript(NextSectionName(factory, file).c_str(), script,
                              factory.GetMessageLog(),
                              parser != nullptr ? parser->GetCurrentLine() - 1 : 0);
}

bool CreateScriptObjectClass(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    IScriptSectionLoader* const loader = FindSectionLoader(factory, "SCRIPT_OBJECT_CLASS");
    if (loader == nullptr)
        return false;
    const char* const objectId = attributes.GetValue("object_id");
    const char* const className = attributes.GetValue("class_name");
    return loader->SetObjectClass(objectId != nullptr ? objectId : "",
                                  className != nullptr ? className : "");
}

const CModelElementCreatorRegistration kScript("SCRIPT", &CreateScript);
const CModelElementCreatorRegistration kScriptObjectClass("SCRIPT_OBJECT_CLASS",
                                                          &CreateScriptObjectClass);

} // namespace ModelScriptElements
} // namespace Mirren::AppEngine
