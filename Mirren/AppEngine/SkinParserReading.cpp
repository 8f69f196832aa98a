// The skin parser's reading: the SAX2 reader of Xerces-C with external content refused and
// entity expansion capped, documents and included files read within the skin folder, and the
// reader's position for messages.
#include "Mirren/AppEngine/SkinParser.h"

#include "Mirren/AppEngine/SkinParserState.h"
#include "Mirren/AppEngine/XMLNamedAttributes.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Runtime/ModuleExit.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/UTF8.h"

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace Mirren::AppEngine
{

namespace xerces = XERCES_CPP_NAMESPACE;

namespace
{

// Entity references a document may expand in all; an internal subset that multiplies its
// entities (a "billion laughs") ends in a fatal error there.
constexpr XMLSize_t kMaxEntityExpansions = 10000;

// Initialises Xerces-C on the first read, whichever thread comes first, and registers its
// termination for module exit. Since the exception is caught inside the lambda, call_once counts a
// failed attempt as done and does not repeat it.
void InitializeReaderOnce()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       try
                       {
                           xerces::XMLPlatformUtils::Initialize("en_US");
                           static_cast<void>(
                               Runtime::AtModuleExit([] { xerces::XMLPlatformUtils::Terminate(); }));
                       }
                       catch (const xerces::XMLException&)
                       {
                           // Reading then fails with "Internal error" for every document.
                       }
                   });
}

} // namespace

// Passes the reader's events on to the parser, which holds all the state. The results of
// OnElementStart and OnElementEnd are ignored, so a failing element does not stop the reading; the
// loop in ReadDocument watches the budget flag for that.
class CSkinParser::CReader : public xerces::DefaultHandler
{
public:
    explicit CReader(CSkinParser& parser) : parser(parser) {}

    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qualifiedName,
                      const xerces::Attributes& attributes) override
    {
        const std::string name = XMLTextToUTF8(qualifiedName);
        parser.state->currentElementName.Assign(name.c_str());
        const CXMLNamedAttributes converted(attributes);
        (void)parser.OnElementStart(name.c_str(), converted);
    }

    void endElement(const XMLCh* const, const XMLCh* const,
                    const XMLCh* const qualifiedName) override
    {
        const std::string name = XMLTextToUTF8(qualifiedName);
        parser.state->currentElementName.Assign(name.c_str());
        (void)parser.OnElementEnd(name.c_str());
    }

    void setDocumentLocator(const xerces::Locator* const locator) override
    {
        // The locator belongs to the reader and dies with it, so ReadDocument clears this pointer
        // once the reader is gone.
        parser.state->locator = locator;
    }

    void warning(const xerces::SAXParseException& exception) override
    {
        Report(Core::kMessageTypeWarning, "%d: ", exception);
    }

    void error(const xerces::SAXParseException& exception) override
    {
        Report(Core::kMessageTypeError, "line %d: ", exception);
        parser.state->isSuccessful = false;
    }

    void fatalError(const xerces::SAXParseException& exception) override
    {
        Report(Core::kMessageTypeError, "Fatal error line %d: ", exception);
        parser.state->isSuccessful = false;
    }

    // External entities are never read, whatever their system id names.
    xerces::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const systemId) override
    {
        Core::CCharString message("external entity '");
        message.Append(XMLTextToUTF8(systemId).c_str());
        message.Append("' is not read");
        parser.LogAtPosition(Core::kMessageTypeWarning, message.c_str());
        static const XMLByte kNothing[] = {0};
        // The empty source makes the reference expand to nothing. The reader deletes the source it
        // is given, while the buffer is static because the source is told, by false, not to own
        // it.
        return new xerces::MemBufInputSource(kNothing, 0, "refused-entity", false);
    }

private:
    void Report(int32_t type, const char* format, const xerces::SAXParseException& exception)
    {
        Core::CCharString message;
        message.Format(format, static_cast<int>(exception.getLineNumber()));
        message.Append(XMLTextToUTF8(exception.getMessage()).c_str());
        message.Append(" (");
        message.Append(parser.GetDisplayedFile());
        message.Append(")");
        parser.Log(type, message.c_str());
    }

    CSkinParser& parser;
};

// Reads one document, from the file at path or, if path is null, from the zero-terminated text.
// The result is the success flag of the whole parse, so an earlier error makes it false too. Calls
// nest for includes: the nesting, template and recorder state is noted on entry so that only what
// this document leaves open is closed afterwards.
bool CSkinParser::ReadDocument(const char* path, const char* text)
{
    InitializeReaderOnce();
    CState& s = *state;
    const int nesting = s.nesting;
    const bool wasInTemplate = s.isInTemplate;
    const bool hadRecorder = s.recorder != nullptr;
    try
    {
        // Declared before the reader, which keeps a pointer to it: destruction in reverse order
        // then removes the reader first.
        xerces::SecurityManager security;
        security.setEntityExpansionLimit(kMaxEntityExpansions);
        const std::unique_ptr<xerces::SAX2XMLReader> reader(
            xerces::XMLReaderFactory::createXMLReader());
        CReader handler(*this);
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        reader->setEntityResolver(&handler);
        // A skin is not validated against a grammar of its own, and nothing outside it is read.
        reader->setFeature(xerces::XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(xerces::XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(xerces::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader->setProperty(xerces::XMLUni::fgXercesSecurityManager, &security);
        std::unique_ptr<xerces::InputSource> source;
        if (path != nullptr)
        {
            const std::u16string systemPath = System::UTF8ToUTF16(System::ToSystemPath(path));
            source = std::make_unique<xerces::LocalFileInputSource>(systemPath.c_str());
        }
        else
        {
            // The source refers to the text without copying or owning it, so the text must stay
            // valid until the reading ends.
            source = std::make_unique<xerces::MemBufInputSource>(
                reinterpret_cast<const XMLByte*>(text), std::strlen(text), "", false);
        }
        // The progressive scan lets the loop stop between two steps when the budget is spent,
        // which a single parse call would not allow. hasMore is then still true, and parseReset
        // ends the unfinished scan.
        xerces::XMLPScanToken token;
        bool hasMore = reader->parseFirst(*source, token);
        while (hasMore && !s.isBudgetSpent)
            hasMore = reader->parseNext(token);
        if (hasMore)
            reader->parseReset(token);
    }
    catch (const xerces::OutOfMemoryException&)
    {
        Log(Core::kMessageTypeError, "Out of memory");
        s.isSuccessful = false;
    }
    catch (...)
    {
        Log(Core::kMessageTypeError, "Internal error");
        s.isSuccessful = false;
    }
    s.locator = nullptr;
    // A fatal error, an exception or a spent budget can end the reading before the end events of
    // open elements arrive, so their state is unwound here.
    if (s.nesting > nesting || s.skippedDepth > 0)
        CloseElementsLeftOpen(nesting, wasInTemplate, hadRecorder);
    return s.isSuccessful;
}

// Brings the state back to the depth at which the document began. Template elements deeper than
// nesting are taken from the end of the list and their instances destroyed. A recording or
// recorder is dropped only if it was not there on entry, as an enclosing document may still be
// using it.
void CSkinParser::CloseElementsLeftOpen(int nesting, bool wasInTemplate, bool hadRecorder)
{
    CState& s = *state;
    while (!s.templateElements.empty() && s.templateElements.back().nesting > nesting)
    {
        std::unique_ptr<IParsedTemplateInstance> instance(s.templateElements.back().instance);
        s.templateElements.pop_back();
        if (instance != nullptr)
            RemoveActiveInstance(instance.get());
    }
    if (s.isInTemplate && !wasInTemplate)
    {
        s.context.templates->AbandonRecording();
        s.isInTemplate = false;
    }
    if (s.recorder != nullptr && !hadRecorder)
    {
        s.recorder.reset();
        s.recordedAttributes = nullptr;
        s.recordingLevel = 0;
    }
    s.nesting = nesting;
    s.skippedDepth = 0;
}

// Resolves path against the old base directory and only then makes the file's own folder the new
// one; the other order would change what a relative path means. With base /skins and path
// a/main.xml the new base is /skins/a. A call during a running parse is turned away before it can
// move the base.
bool CSkinParser::ParseFile(const char* path)
{
    if (state->isParsing)
        return false;
    Core::CCharString absolute(path);
    System::MakeAbsolutePath(absolute, state->context.baseDirectory.c_str());
    const std::unique_ptr<char[]> folder(System::GetParentFolder(absolute));
    state->context.baseDirectory.Assign(folder.get());
    return Parse(absolute.c_str(), nullptr);
}

bool CSkinParser::IsIncludeAllowed()
{
    if (state->documentDepth <= kMaxSkinIncludeDepth)
        return true;
    Core::CCharString message;
    message.Format("includes nested more than %d deep are not read", kMaxSkinIncludeDepth);
    ReportRefusal(message.c_str());
    return false;
}

// Reads another file in the middle of the current one. The current file and the locator are put
// back afterwards, so later messages name the outer file and line again; going through
// SetCurrentFile also restores _FILE_ and _DIR_.
bool CSkinParser::IncludeFile(const char* path)
{
    CState& s = *state;
    if (!IsIncludeAllowed())
        return false;
    const Core::CCharString savedFile(s.context.currentFile);
    const xerces::Locator* savedLocator = s.locator;
    bool isRead = false;
    char* realPath = nullptr;
    if (!FileExistsCached(path))
    {
        Core::CCharString message(path);
        message.Append(": file does not exist");
        Log(Core::kMessageTypeError, message.c_str());
    }
    else if (IsUnderIncludeRoot(path, realPath))
    {
        const std::unique_ptr<char[]> ownedRealPath(realPath);
        s.locator = nullptr;
        SetCurrentFile(path);
        ++s.documentDepth;
        // Reads the resolved path that IsUnderIncludeRoot compared, while messages and _FILE_ keep
        // the name the file was included by.
        isRead = ReadDocument(realPath, nullptr);
        --s.documentDepth;
        SetCurrentFile(savedFile.c_str());
        s.locator = savedLocator;
    }
    if (!isRead)
        s.isSuccessful = false;
    return isRead;
}

// Reads text as a nested document but leaves the current file alone, so messages and _DIR_ still
// refer to the including file while line numbers count within the text.
bool CSkinParser::IncludeString(const char* text)
{
    CState& s = *state;
    if (text == nullptr || !IsIncludeAllowed())
        return false;
    const xerces::Locator* savedLocator = s.locator;
    s.locator = nullptr;
    ++s.documentDepth;
    const bool isRead = ReadDocument(nullptr, text);
    --s.documentDepth;
    s.locator = savedLocator;
    return isRead;
}

// The owner's root wins over the context's, and the base directory serves only when neither is
// set. The pointer refers to the parser's state, so it must not be kept across a change of these
// strings.
const char* CSkinParser::GetReadRoot() const
{
    const CState& s = *state;
    const Core::CCharString& root = !s.ownerIncludeRoot.IsEmpty()      ? s.ownerIncludeRoot
                                    : !s.context.includeRoot.IsEmpty() ? s.context.includeRoot
                                                                       : s.context.baseDirectory;
    return root.c_str();
}

bool CSkinParser::IsReadableFile(const char* path)
{
    char* realPath = nullptr;
    const bool isReadable = path != nullptr && IsUnderIncludeRoot(path, realPath);
    delete[] realPath;
    return isReadable;
}

// Compares the paths as realpath resolves them, with ".." parts and symbolic links followed.
// realpath fails for a file that does not exist, which is then refused with the same message as
// one outside. On true the caller owns realPath and frees it with delete[]; on false it is null.
bool CSkinParser::IsUnderIncludeRoot(const char* path, char*& realPath)
{
    realPath = nullptr;
    const Core::CCharString root(GetReadRoot());
    Core::CCharString message("'");
    message.Append(path);
    if (root.IsEmpty())
    {
        message.Append("' is not read: no skin folder is set");
        ReportRefusal(message.c_str());
        return false;
    }
    char* realRoot = realpath(System::ToSystemPath(root.c_str()).c_str(), nullptr);
    char* real = realpath(System::ToSystemPath(path).c_str(), nullptr);
    std::string prefix(realRoot != nullptr ? realRoot : "");
    std::free(realRoot);
    // The closing '/' makes the comparison end at a folder boundary: root /skins/a becomes
    // /skins/a/, which matches /skins/a/main.xml but not /skins/ab/main.xml.
    if (prefix.empty() || prefix.back() != '/')
        prefix.push_back('/');
    if (realRoot != nullptr && real != nullptr &&
        std::strncmp(real, prefix.c_str(), prefix.size()) == 0)
    {
        realPath = new char[std::strlen(real) + 1];
        std::strcpy(realPath, real);
        std::free(real);
        return true;
    }
    std::free(real);
    message.Append("' is not read: it lies outside the skin folder");
    ReportRefusal(message.c_str());
    return false;
}

bool CSkinParser::FileExistsCached(const char* path)
{
    if (path == nullptr || *path == 0)
        return false;
    // Both answers are kept, under the path as spelled, so a file created after the first question
    // still counts as missing while the cache lives.
    auto& cache = state->fileExistsCache;
    const auto found = Core::FindText(cache, path);
    if (found != cache.end())
        return found->second;
    const bool exists = System::FileExists(path) && !System::DirectoryExists(path);
    cache.emplace(Core::CCharString(path), exists);
    return exists;
}

const char* CSkinParser::GetCurrentFile() const
{
    return state->context.currentFile.c_str();
}

int CSkinParser::GetCurrentLine() const
{
    const xerces::Locator* locator = state->locator;
    return locator != nullptr ? static_cast<int>(locator->getLineNumber()) : 0;
}

const char* CSkinParser::GetCurrentElementName() const
{
    return state->currentElementName.c_str();
}

// Keeps _FILE_ and _DIR_ in step with currentFile; assigning the field alone would leave both
// variables at the previous file.
void CSkinParser::SetCurrentFile(const char* path)
{
    CState& s = *state;
    s.context.currentFile.Assign(path);
    if (!s.context.currentFile.IsEmpty())
        System::NormalizePath(s.context.currentFile);
    System::ToForwardSlashes(s.context.currentFile);
    s.context.variables.SetValue("_FILE_", s.context.currentFile.c_str());
    const std::unique_ptr<char[]> folder(System::GetParentFolder(s.context.currentFile));
    s.context.variables.SetValue("_DIR_", folder.get());
}

Core::CCharString CSkinParser::GetDisplayedFile() const
{
    Core::CCharString file(state->context.currentFile);
    if (file.IsEmpty())
        return file;
    const Core::CCharString& base = state->context.baseDirectory;
    if (!base.IsEmpty())
        (void)System::MakePathRelative(file, base.c_str());
    return file;
}

void CSkinParser::Log(int32_t type, const char* text) const
{
    if (log != nullptr)
        log->Log(type, text, Core::kMessageLevelEssential);
}

void CSkinParser::LogAtPosition(int32_t type, const char* text)
{
    if (log == nullptr)
        return;
    Core::CCharString message(GetDisplayedFile());
    if (message.IsEmpty())
        message.Assign("<text>");
    message.Append(" line ");
    Core::CCharString line;
    line.Format("%d: ", GetCurrentLine());
    message.Append(line);
    message.Append(text);
    Log(type, message.c_str());
}

void CSkinParser::ReportRefusal(const char* reason)
{
    LogAtPosition(Core::kMessageTypeError, reason);
    state->isSuccessful = false;
}

// Goes further than ReportRefusal: a skippedDepth above zero marks the refused element's content
// as skipped, while the reading itself goes on.
void CSkinParser::Refuse(const char* reason)
{
    ReportRefusal(reason);
    state->skippedDepth = 1;
}

// Unlike a refusal this ends the reading altogether: isBudgetSpent stops the loop in ReadDocument,
// for enclosing documents too, and the rounds of OnRepeatEnd.
void CSkinParser::SpendBudget(const char* reason)
{
    LogAtPosition(Core::kMessageTypeError, reason);
    state->isSuccessful = false;
    state->isBudgetSpent = true;
}

} // namespace Mirren::AppEngine
