// The script canvas of a skin: a light widget drawn by a script of the skin's script engine,
// with its font, text colour and redraw reachable by id.
#include "Mirren/AppEngine/AppScriptEngine.h"
#include "Mirren/AppEngine/ColorExposure.h"
#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/AppEngine/FontExposure.h"
#include "Mirren/AppEngine/ScriptCanvasGraphics.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Color.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/GUI/LightWidgets/GraphicsLightWidget.h"

namespace Mirren::AppEngine
{

namespace
{

// The module that gives scripts their drawing functions.
constexpr const char* kCanvasScriptModule = "Mn::Graphics";

// The lowest byte becomes the first component: 0x336699 gives CColor(0x99, 0x66, 0x33). Bits above
// the low 24 are ignored.
Core::CColor CanvasColorFromRGB(uint32_t rgb)
{
    return Core::CColor(static_cast<uint8_t>(rgb & 0xff), static_cast<uint8_t>((rgb >> 8) & 0xff),
                        static_cast<uint8_t>((rgb >> 16) & 0xff));
}

} // namespace

// Builds the canvas in a fixed order: check engine and script, load the drawing module, compile,
// set up the canvas, wrap it in a widget, then expose what the id makes reachable. A failed
// exposure turns the result false but leaves the widget in place.
bool CSkinUIElementsHandler::StartCanvas(const CAttributes& attributes)
{
    // Pushed ahead of the early return so that both ways out leave one text state behind. The font
    // and text colour read further down are those current after this push.
    PushTextState(attributes, false);
    IAppScriptEngine* const engine = modelFactory.GetScriptEngine();
    const char* const script = attributes.GetValue("render_script");
    // The engine is tested first in the message and in the result, so when both are missing only
    // the engine is reported.
    if (engine == nullptr || script == nullptr || *script == 0)
    {
        if (log != nullptr)
            log->Log(Core::kMessageTypeError,
                     engine == nullptr ? "No script engine available, cannot use script canvas."
                                       : "render_script attribute is empty",
                     Core::kMessageLevelEssential);
        // Nothing made: the widget end takes these two levels back instead.
        PushGroupCell(GetCurrentGroupCell());
        // Pushing the current values again leaves nested content with the same group cell, level
        // and anchors as outside the canvas.
        PushWidgetLevel(GetCurrentLevel(), GetCurrentAnchors());
        // A missing engine is logged but still returns true; a missing or empty render_script
        // returns false.
        return engine == nullptr;
    }
    if (ISkinModelExposure* const exposed = modelFactory.GetExposedIds();
        exposed != nullptr && !modelFactory.IsPreParsed())
        modelFactory.AddIdList(attributes.GetValue("requires"), exposed);
    // Requested before the script is compiled. An engine that provides no modules is skipped, and
    // a failed request does not stop the canvas from being built.
    if (auto* const modules = dynamic_cast<IScriptModuleProvider*>(engine))
        (void)modules->RequireModule(kCanvasScriptModule);

    ISkinModel& model = *modelFactory.GetModel();
    const char* const id = attributes.GetValue("id");
    Core::ICommand* compiled = nullptr;
    // In a worker model nothing is compiled: the canvas is still created, with a null command.
    if (!IsWorkerModel())
    {
        if (auto* const compiler = dynamic_cast<IScriptCommandCompiler*>(engine))
        {
            // A script that does not compile leaves the canvas blank; its errors are logged.
            compiled = compiler->CreateScriptCommand(
                script, id, parser != nullptr ? parser->GetCurrentFile() : nullptr,
                parser != nullptr ? parser->GetCurrentLine() - 1 : 0);
            // The adapter lets the model own an object of this type, so the compiled command is
            // deleted with the model.
            if (compiled != nullptr)
                (void)model.AddOwnedObject(
                    new CoreUtilities::TDestroyAdapter<Core::ICommand>(compiled));
        }
    }

    auto* const canvas = new CScriptCanvasGraphics(compiled, attributes.IsTrue("mouse_sensitive"));
    canvas->SetScriptHandlesOpacity(attributes.IsTrue("script_handles_opacity"));
    // Kept in a local because the exposed font must use the same scale as the canvas itself.
    const double scale = GetPixelScaleFactor();
    canvas->SetScale(scale);
    canvas->SetFont(GetCurrentFont());
    canvas->SetTextColor(CanvasColorFromRGB(GetCurrentTextColor()));
    // Transparency is on unless the attribute reads as false, while mouse_sensitive and
    // script_handles_opacity are off unless theirs read as true.
    canvas->SetTransparent(!attributes.IsFalse("transparent"));
    model.AddDisconnect(canvas, false);

    auto* const widget = new GUI::LightWidgets::CGraphicsLightWidget(canvas, 1);
    ApplyWidgetSize(*widget, attributes);
    bool result = AddLightWidget(widget, attributes, false, true, true, true, true);

    // Without an id there is no name to reach the font, colour or redraw by, so the widget's own
    // result is final.
    if (id == nullptr || *id == 0)
        return result;
    const Core::CCharString invalidateId = GetExposedValueId(attributes, "Invalidate");
    // The action is created only when something in the skin refers to its id.
    if (IsExposedValueReferred(modelFactory, invalidateId))
    {
        auto* const action = new DataModel::Objects::CAction(
            new Core::TCommand<CScriptCanvasGraphics>(canvas, &CScriptCanvasGraphics::Invalidate),
            true);
        action->GetWritableInfo().SetName("Invalidate");
        // The call stands left of && so that it runs even after an earlier failure, while that
        // failure still decides the result. The font and colour steps below follow the same
        // pattern.
        result = model.AddConstAction(invalidateId.c_str(), action, modelFactory.GetRequiredIds(),
                                      true) &&
                 result;
    }
    result = ExposeFont(modelFactory, scale, id, attributes, *canvas) && result;
    const Core::CCharString colorId = GetExposedValueId(attributes, "text_color");
    if (IsExposedValueReferred(modelFactory, colorId))
        result = ExposeColorComponents(modelFactory, colorId.c_str(), attributes, *canvas,
                                       &CScriptCanvasGraphics::GetTextColor,
                                       &CScriptCanvasGraphics::SetTextColor, nullptr) &&
                 result;
    return result;
}

} // namespace Mirren::AppEngine
