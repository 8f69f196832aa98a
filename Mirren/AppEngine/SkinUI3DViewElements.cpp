// The 3D view elements of a skin: an OpenGL viewer over a scene root, and the 3D objects nested
// in it (colour surfaces, grids and curve pairs), added to the current 3D container in document
// order. The viewer deletes its scene root, and with it every object, once it stops drawing.
#include "Mirren/AppEngine/3DGLScriptObject.h"
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/AppScriptEngine.h"
#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/AppEngine/Plot3DExposure.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/AppEngine/View3DExposure.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Color.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/GUIWidgets/3DColorSurface.h"
#include "Mirren/DataModel/GUIWidgets/3DGrid.h"
#include "Mirren/DataModel/GUIWidgets/3DXYZCurves.h"
#include "Mirren/GUI/OpenGL/3DObjectBase.h"
#include "Mirren/GUI/OpenGL/GUI3DObjectViewer.h"

#include <cstdint>

namespace Mirren::AppEngine
{

namespace
{

namespace View3DWidgets = DataModel::GUIWidgets;

// The lowest byte becomes the first colour component: 0x102030 gives 48, 32, 16.
Core::CColor View3DColorFromRGB(uint32_t rgb)
{
    return Core::CColor(uint8_t(rgb & 0xff), uint8_t((rgb >> 8) & 0xff),
                        uint8_t((rgb >> 16) & 0xff));
}

// The script module whose names render scripts of 3D objects use.
constexpr const char* kGLObjectScriptModule = "OpenGL";

// The camera values a persistent viewpoint saves with the model state.
constexpr const char* kView3DPersistentSuffixes[] = {
    ".transform.rx", ".transform.ry", ".transform.rz",
    ".transform.tx", ".transform.ty", ".transform.tz",
};

// Asks a script-drawn object for a redraw; the command behind "<id>.Invalidate".
class CInvalidate3DObjectCommand final : public virtual Core::ICommand
{
public:
    // Keeps the pointer without owning it, and Execute uses it unchecked, so the object must still
    // exist whenever the command runs.
    explicit CInvalidate3DObjectCommand(C3DGLScriptObject* object) : object(object) {}
    void Execute() override { object->NotifyChanged(); }

private:
    C3DGLScriptObject* object;
};

} // namespace

// Without a log the text is dropped, so callers signal failure through their own return value.
void CSkinUIElementsHandler::Report3DError(const char* text) const
{
    if (log != nullptr)
        log->Log(Core::kMessageTypeError, text, Core::kMessageLevelEssential);
}

// Builds the scene root and its viewer, sets the camera, exposes the values and adds the widget.
// The refused path still pushes one entry on each stack, because the end handler runs for it as
// well.
bool CSkinUIElementsHandler::StartView3D(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    // A current 3D object means that an enclosing viewer is still open.
    if (GetCurrent3DObject() != nullptr)
    {
        Report3DError("Cannot instantiate a 3D viewer within another");
        // What the end handler takes back: the 3D container, the widget level and the cell.
        Push3DParent(GetCurrent3DObject());
        PushGroupCell(GetCurrentGroupCell());
        PushWidgetLevel(GetCurrentLevel(), GetCurrentAnchors());
        return false;
    }
    auto* const root = new GUI::OpenGL::C3DCompositeObject();
    // Pushed so that the elements nested in this one find the root as their container in
    // Add3DObject.
    Push3DParent(root);
    auto* const viewer = new GUI::OpenGL::CGUI3DObjectViewer(root);

    viewer->SetRatioX(attributes.GetFloatValue("x_ratio", 1.0f));
    viewer->SetRatioY(attributes.GetFloatValue("y_ratio", 1.0f));
    viewer->SetRatioZ(attributes.GetFloatValue("z_ratio", 1.0f));
    const float tx = attributes.GetFloatValue("transform.tx", 0.0f);
    const float ty = attributes.GetFloatValue("transform.ty", 0.0f);
    // The one camera default that is not zero: without transform attributes the scene starts moved
    // by -2 along z. The values are kept in locals because the default view below takes the same
    // six.
    const float tz = attributes.GetFloatValue("transform.tz", -2.0f);
    const float rx = attributes.GetFloatValue("transform.rx", 0.0f);
    const float ry = attributes.GetFloatValue("transform.ry", 0.0f);
    const float rz = attributes.GetFloatValue("transform.rz", 0.0f);
    viewer->SetTranslationX(tx);
    viewer->SetTranslationY(ty);
    viewer->SetTranslationZ(tz);
    viewer->SetRotationX(rx);
    viewer->SetRotationY(ry);
    viewer->SetRotationZ(rz);
    // The view a double click returns to.
    viewer->SetDefaultTranslationX(tx);
    viewer->SetDefaultTranslationY(ty);
    viewer->SetDefaultTranslationZ(tz);
    viewer->SetDefaultRotationX(rx);
    viewer->SetDefaultRotationY(ry);
    viewer->SetDefaultRotationZ(rz);
    viewer->InvalidateAll();
    ApplyWidgetSize(*viewer, attributes);

    bool result = true;
    const char* const id = attributes.GetValue("id");
    // The exposed values are named after the id, so a viewer without one gets no exposure, no
    // capture source and no persistent viewpoint.
    if (id != nullptr && *id != 0)
    {
        result = ExposeView3DValues(modelFactory, attributes, *viewer);
        // The skin only refers to this capture; the viewer keeps it.
        if (skinUI != nullptr)
            skinUI->AddCaptureSource(&viewer->GetCapture());
        if (attributes.IsTrue("persistent_viewpoint"))
            for (const char* suffix : kView3DPersistentSuffixes)
            {
                Core::CCharString valueId(id);
                valueId.Append(suffix);
                // With id "view" the first candidate is "view.transform.rx". Only ids present in
                // the model become persistent, so this has to follow ExposeView3DValues.
                if (modelFactory.GetModel()->GetObjects().GetObject(valueId.c_str()) !=
                    nullptr)
                    modelFactory.AddPersistentId(valueId.c_str());
            }
    }
    // The call stands left of && so that it runs even after an earlier failure, which result still
    // carries.
    result = ApplyWidgetAttributes(*viewer, attributes, true) && result;
    // Must also run after a failure: this is where the viewer is handed over, and the stacks need
    // its entries at the end of the element.
    return AddWidget(viewer, attributes, false, true, true, true, false) && result;
}

// Takes over the object in both cases: the container gets it, or it is deleted here. After false
// the caller must not touch it again. One entry is pushed either way, so the end handler can pop
// without knowing the outcome.
bool CSkinUIElementsHandler::Add3DObject(GUI::OpenGL::I3DObject* object)
{
    GUI::OpenGL::I3DObject* const container = GetCurrent3DObject();
    if (container == nullptr)
    {
        Report3DError("Cannot create 3D Object outside of a 3D Viewer");
        delete object;
        // The end handler takes the container back.
        Push3DParent(nullptr);
        return false;
    }
    container->AddChild(object, nullptr);
    // The new object becomes the current container, so an object nested in its element is added
    // under it and not beside it.
    Push3DParent(object);
    return true;
}

// Add3DObject comes before any attribute is applied, because it may delete the surface. Later
// failures only lower the result, and the surface stays in the scene.
bool CSkinUIElementsHandler::StartColorSurface3D(const CAttributes& attributes)
{
    auto* const surface = new View3DWidgets::C3DColorSurface();
    if (!Add3DObject(surface))
        return false;
    bool result = Apply3DObjectAttributes(*surface, attributes);
    AddConnectCommand("surface_id", &surface->GetSurfaceViewer(), attributes, nullptr);
    // Called before the && so that a failure in the common attributes does not skip the surface's
    // own.
    result = ApplyXYZParamControlAttributes(surface->GetSurfaceViewer(), attributes, "") && result;
    surface->SetLowColor(attributes.GetColorValue("low_color", Core::CColor(0, 0, 0)));
    surface->SetHighColor(attributes.GetColorValue("high_color", Core::CColor(255, 255, 255)));
    // Set before the draw style is exposed below, so the exposure starts from the configured
    // style.
    surface->SetDrawStyle(Read3DDrawStyle(attributes, nullptr));
    return ExposeColorSurfaceDrawStyle(modelFactory, attributes, *surface) && result;
}

// One grid carries three axis configurations, told apart in the attributes by the prefixes "x_",
// "y_" and "z_".
bool CSkinUIElementsHandler::StartGrid3D(const CAttributes& attributes)
{
    auto* const grid = new View3DWidgets::C3DGrid();
    if (!Add3DObject(grid))
        return false;
    bool result = Apply3DObjectAttributes(*grid, attributes);
    DataModel::Controls::CParamViewerConfig* const axes[] = {
        &grid->GetXAxisConfig(), &grid->GetYAxisConfig(), &grid->GetZAxisConfig()};
    // Must keep the order of axes, since the loop pairs both arrays by index: axis 1 joins the Y
    // configuration with "y_".
    const char* const prefixes[] = {"x_", "y_", "z_"};
    for (int axis = 0; axis < 3; ++axis)
    {
        // A failing axis does not stop the loop, so the others are still configured and bound.
        result = ApplyParamControlAttributes(*axes[axis], attributes, prefixes[axis], 0) && result;
        BindParamInfo(axes[axis], attributes, prefixes[axis]);
    }
    return result;
}

// Two curve viewers share one object, so each attribute group is read twice with a different
// prefix.
bool CSkinUIElementsHandler::StartXYCurves3D(const CAttributes& attributes)
{
    auto* const curves = new View3DWidgets::C3DXYZCurves();
    if (!Add3DObject(curves))
        return false;
    bool result = Apply3DObjectAttributes(*curves, attributes);
    // The prefix keeps the two curve_id connections apart.
    AddConnectCommand("curve_id", &curves->GetXCurveViewer(), attributes, "x_");
    AddConnectCommand("curve_id", &curves->GetYCurveViewer(), attributes, "y_");
    result = ApplyCurveAxesAttributes(curves->GetXCurveViewer(), attributes, "x_curve.") && result;
    result = ApplyCurveAxesAttributes(curves->GetYCurveViewer(), attributes, "y_curve.") && result;
    // Without a color attribute the curves take the current text colour, which is a packed number
    // and has to be unpacked first.
    curves->SetColor(
        attributes.GetColorValue("color", View3DColorFromRGB(GetCurrentTextColor())));
    // 1024 positions unless the attribute says otherwise, set before the count is exposed.
    curves->SetPositionsCount(attributes.GetIntValue("positions_count", 1024));
    return ExposeXYZCurvesPositionsCount(modelFactory, attributes, *curves) && result;
}

// Compiles the render script where it can, puts the object into the scene and exposes a redraw
// action if something refers to it. The script is checked before anything is created, so the early
// return has nothing to release.
bool CSkinUIElementsHandler::StartGLObject3D(const CAttributes& attributes)
{
    IAppScriptEngine* const engine = modelFactory.GetScriptEngine();
    const char* const script = attributes.GetValue("render_script");
    if (engine == nullptr || script == nullptr || *script == 0)
    {
        Report3DError(engine == nullptr ? "no script engine available, cannot use script."
                                        : "render_script attribute is empty");
        // Nothing made: the end handler takes the current object back.
        Push3DParent(GetCurrent3DObject());
        // A missing engine is reported but does not fail the element; a missing or empty script
        // does.
        return engine == nullptr;
    }
    ISkinModelExposure* const exposed = modelFactory.GetExposedIds();
    // The ids in "requires" are added only when the factory is not pre-parsed and has a list of
    // exposed ids to take them from.
    if (!modelFactory.IsPreParsed() && exposed != nullptr)
        modelFactory.AddIdList(attributes.GetValue("requires"), exposed);
    // The render script calls the OpenGL functions by their own names.
    if (auto* const modules = dynamic_cast<IScriptModuleProvider*>(engine))
        (void)modules->RequireModule(kGLObjectScriptModule);

    ISkinModel& model = *modelFactory.GetModel();
    const char* const id = attributes.GetValue("id");
    // Stays null for a worker model or an engine that cannot compile commands. That is no failure:
    // the object is then created without a command.
    Core::ICommand* compiled = nullptr;
    bool result = true;
    auto* const compiler = dynamic_cast<IScriptCommandCompiler*>(engine);
    if (!IsWorkerModel() && compiler != nullptr)
    {
        compiled = compiler->CreateScriptCommand(
            script, id, parser != nullptr ? parser->GetCurrentFile() : nullptr,
            parser != nullptr ? parser->GetCurrentLine() - 1 : 0);
        // A script that does not compile fails the element; the object still joins the scene.
        result = compiled != nullptr;
        // The model owns the command through the adapter, so it is released even if the object
        // below finds no container.
        if (compiled != nullptr)
            (void)model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(compiled));
    }
    auto* const object = new C3DGLScriptObject(compiled);
    if (!Add3DObject(object))
        return false;
    result = Apply3DObjectAttributes(*object, attributes) && result;
    // Registered only after Add3DObject has succeeded, because on failure the object is already
    // deleted and the model would keep a dangling pointer.
    model.AddDisconnect(object, false);
    const Core::CCharString invalidateId = GetExposedValueId(attributes, "Invalidate");
    // The action is created only when something refers to its id, so an object nobody invalidates
    // by name costs nothing extra.
    if (IsExposedValueReferred(modelFactory, invalidateId))
    {
        auto* const action =
            new DataModel::Objects::CAction(new CInvalidate3DObjectCommand(object), true);
        action->GetWritableInfo().SetName("Invalidate");
        // The action is added even if an earlier step failed, and that failure is kept in the
        // result.
        result = model.AddConstAction(invalidateId.c_str(), action, modelFactory.GetRequiredIds(),
                                      true) &&
                 result;
    }
    return result;
}

} // namespace Mirren::AppEngine
