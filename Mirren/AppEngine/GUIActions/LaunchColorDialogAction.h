// "DisplayColorDialog": lets the user pick the colour held by three parameters in the system
// colour chooser, previewing each colour tried in the parameters.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/GUIActions/GuiEngineObjects.h"
#include "Mirren/AppEngine/ModelActions/ModelActionFactory.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/GUI/Dialogs/ColorDialogCallback.h"

namespace Mirren::AppEngine::GUIActions
{

// Attribute "color_id": the colour is the writable parameters "<color_id>.r", ".g" and ".b",
// each in [0, 1]. Runs on the model's (GUI) thread; the dialog is modal, and an Execute that
// arrives while it is open returns at once.
class CLaunchColorDialogAction final : public CBaseCustomAction
{
public:
    explicit CLaunchColorDialogAction(const Containers::IConstNamedAttributes& attributes);
    CLaunchColorDialogAction(const CLaunchColorDialogAction&) = delete;
    CLaunchColorDialogAction& operator=(const CLaunchColorDialogAction&) = delete;

    // Finds the engine's GUI objects, then the three parameters; true only when all three were
    // found (false without "color_id").
    bool Bind(IAppModelConnect* connector) override;
    void Unbind() override;
    void Execute() override;

    // Writes each colour the dialog reports into the parameters, as byte / 255.
    class CColorCallback final : public GUI::Dialogs::IColorDialogCallback
    {
    public:
        void OnColor(const Core::CColor& color) override;

        DataModel::ParamObject* red = nullptr;
        DataModel::ParamObject* green = nullptr;
        DataModel::ParamObject* blue = nullptr;
    };

private:
    CColorCallback callback;
    Core::CCharString colorId;
    CGuiEngineObjects engineObjects;
    bool isRunning = false;
};

using CLaunchColorDialogActionFactory = ModelActions::TModelActionFactory<CLaunchColorDialogAction>;

} // namespace Mirren::AppEngine::GUIActions
