/*
 * Runs a skin through the shared parser twice, first with handlers that collect ids and then with
 * the handlers that build the UI. Both passes begin by clearing the parser's handler table and
 * filling it again, so the handlers of one pass do not fire in the other. The success of a
 * pre-pass is kept in isPreParsed, which lets a caller pre-parse separately and load later. The
 * root element's end undoes the levels its start pushed and then runs the commands that had to
 * wait for the finished tree.
 */
#include "Mirren/AppEngine/SkinUIFactory.h"

#include "Mirren/AppEngine/DoubleToText.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinWidget.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/MessageLog.h"

namespace Mirren::AppEngine
{

namespace
{

constexpr const char* kSkinRootElement = "SKIN";
constexpr const char* kSkinLoadFailure = "Fatal error: skin loading failed";

} // namespace

CSkinUIFactory::CSkinUIFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinWidget* host,
                               GUI::IResourcesManager* resources, ISkinUI* parentSkinUI)
    : log(log), parser(parser), host(host),
      handler(log, parser, host != nullptr ? host->GetSkinUI() : nullptr, resources, parentSkinUI)
{
    // Must come before RegisterElementHandlers, which registers no custom widgets while the
    // handler has no builder.
    handler.SetCustomWidgetBuilder(&customWidgets);
    Reset();
    RegisterSkinHandlers();
    handler.RegisterElementHandlers();
    handler.GetModelFactory().SetConstant("_blend_mode_requires_buffering_", "false");
}

CSkinUIFactory::~CSkinUIFactory() = default;

void CSkinUIFactory::Reset()
{
    // The base state is replaced before the handler resets, so the stacks are emptied with the
    // default base already in place.
    handler.SetBaseState(CSkinUIElementsHandler::CHandlerState());
    handler.Reset();
}

void CSkinUIFactory::RegisterSkinHandlers()
{
    if (parser == nullptr)
        return;
    // The SKIN root handling (its start handler) is the skin's creator; its end is registered
    // with it, since the end pops what the start pushed.
    (void)parser->RegisterMemberStartHandler(kSkinRootElement, this, &CSkinUIFactory::OnSkinStart);
    (void)parser->RegisterMemberEndHandler(kSkinRootElement, this, &CSkinUIFactory::OnSkinEnd);
}

bool CSkinUIFactory::PreParseSkinFile(const char* path)
{
    return PreParse(path, true);
}

bool CSkinUIFactory::PreParseSkinString(const char* text)
{
    return PreParse(text, false);
}

bool CSkinUIFactory::ParseSkinFile(const char* path, CModelState* context)
{
    return Parse(path, true, context);
}

bool CSkinUIFactory::ParseSkinString(const char* text, CModelState* context)
{
    return Parse(text, false, context);
}

bool CSkinUIFactory::PreParse(const char* source, bool isFile)
{
    // Without a parser the flag is cleared as well, so Parse stops here and never reaches its own
    // uses of the parser.
    if (parser == nullptr)
        return isPreParsed = false;
    parser->ResetElementHandlers();
    parser->SetRootElementName(kSkinRootElement);
    Report(Core::kMessageTypeInformation,
           isFile ? "Pre-Parsing the model..." : "Pre-Parsing the skin...");
    (void)parser->RegisterMemberStartHandler(kSkinRootElement, this,
                                             &CSkinUIFactory::OnPrePassSkin);
    handler.RegisterPreParseHandlers();
    handler.GetModelFactory().PassConstantsToParser();
    isPreParsed = isFile ? parser->ParseFile(source) : parser->ParseString(source);
    return isPreParsed;
}

bool CSkinUIFactory::Parse(const char* source, bool isFile, CModelState* context)
{
    // A kept pre-pass is accepted without comparing its source with this one; the caller has to
    // pass the same skin to both calls.
    bool isParsed = isPreParsed || PreParse(source, isFile);
    if (isParsed)
    {
        Report(Core::kMessageTypeInformation,
               isFile ? "Parsing the skin..." : "Parsing the string...");
        parser->ResetElementHandlers();
        parser->SetRootElementName(kSkinRootElement);
        RegisterSkinHandlers();
        handler.RegisterElementHandlers();
        CSkinModelFactory& modelFactory = handler.GetModelFactory();
        modelFactory.PassConstantsToParser();
        // The context is lent for the duration of the parse and taken back below, whether or not
        // parsing succeeded, so the model factory keeps no pointer to the host's state.
        modelFactory.SetModelState(context);
        isParsed = isFile ? parser->ParseFile(source) : parser->ParseString(source);
        modelFactory.SetModelState(nullptr);
    }
    if (!isParsed)
        Report(Core::kMessageTypeError, kSkinLoadFailure);
    // A later load, of a file or a text, reads its own ids again.
    isPreParsed = false;
    return isParsed;
}

bool CSkinUIFactory::OnPrePassSkin(const Containers::IConstNamedAttributes& attributes)
{
    Core::CCharString scale;
    DoubleToText(handler.GetPixelScaleFactor(), scale);
    // Set at the root's start, so the variable exists before the parser reaches the elements
    // inside SKIN.
    parser->SetVariable("PIXEL_SCALE_FACTOR", scale.c_str());
    return handler.GetModelFactory().ExposeIdAttribute(attributes);
}

bool CSkinUIFactory::OnSkinEnd()
{
    // The second levels are popped only if the start reported them through SetSecondLevels;
    // popping them regardless would unbalance the stacks.
    handler.PopWidget();
    if (secondWidgetLevel)
        handler.PopWidget();
    if (secondCellLevel)
        (void)handler.PopCellAndText();
    (void)handler.PopCellAndText();
    // Cleared so that a later skin with single levels does not pop twice.
    secondCellLevel = false;
    secondWidgetLevel = false;
    return handler.ExecutePostOpenCommands();
}

void CSkinUIFactory::Report(int32_t type, const char* text) const
{
    if (log != nullptr)
        log->Log(type, text, Core::kMessageLevelEssential);
}

} // namespace Mirren::AppEngine
