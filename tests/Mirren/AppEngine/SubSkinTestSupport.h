// An enclosing skin in a skin widget in a headless top-level window, with skin files written into
// a folder of the test's own, for the tests of sub-skins: their widget, their model objects in the
// enclosing model and the report boxes their loads show.
#pragma once

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Mirren/AppEngine/GUISubSkinLightWidget.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Containers/Iterator.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Styles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine::Testing
{

class CSubSkinTestWindow final : public GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(owner, {"::_Mirren_AppEngine_SubSkinTestClass_", 0,
                                          Platform::Style::Popup, 0});
    }
};

class SubSkinTestBase : public ::testing::Test
{
protected:
    using Param = ISkinModel::Param;
    using ConstParam = ISkinModel::ConstParam;
    using String = ISkinModel::String;

    SubSkinTestBase()
    {
        Platform::Headless::Reset();
        Platform::Headless::SetDialogResponder(
            {[this](const Platform::CMessageBoxRequest& request)
             {
                 boxes.push_back(request.text);
                 return 1;
             },
             {}, {}, {}});
        window.SetPosition({0, 0});
        window.SetSize({400, 300});
        char pattern[] = "/tmp/corvex-subskin-XXXXXX";
        const char* const made = mkdtemp(pattern);
        folder = made != nullptr ? made : "";
    }
    ~SubSkinTestBase() override
    {
        widget.Close();
        window.Destroy();
        Platform::Headless::Reset();
        std::error_code error;
        if (!folder.empty())
            std::filesystem::remove_all(folder, error);
    }

    // Writes a file into the test's folder and returns its path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = folder + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
        return path;
    }

    // Loads the enclosing skin from the file "main.xml"; with isShown the skin widget has its
    // window first, so the skin starts.
    bool LoadEnclosing(const std::string& skin, bool isShown = true)
    {
        if (widget.IsLoaded())
            widget.Close();
        if (isShown && !window.IsCreated() &&
            (!window.Create(Platform::kNoWindow) || !widget.CreateInWindow(&window)))
            return false;
        const std::string path = Write("main.xml", skin);
        const bool isLoaded = widget.Load(path.c_str(), 1.0, true);
        Platform::Headless::Pump();
        return isLoaded;
    }

    // Runs what was posted to the GUI thread and to the model thread.
    static void RunPosted()
    {
        Platform::Headless::AdvanceClock(200);
        Platform::Headless::Pump();
    }

    [[nodiscard]] ISkinModel& Model() { return *widget.GetSkinData().GetSkinModel(); }
    template<class T>
    [[nodiscard]] T* Find(const char* id)
    {
        return Model().GetObjects().GetTypedObject<T>(id, false);
    }
    [[nodiscard]] double ValueOf(const char* id)
    {
        if (ConstParam* const param = Find<ConstParam>(id))
            return param->GetValue();
        return -1.0;
    }

    // The sub-skin widgets the enclosing skin owns, in the order of their elements.
    [[nodiscard]] std::vector<CGUISubSkinLightWidget*> SubSkins()
    {
        std::vector<CGUISubSkinLightWidget*> found;
        for (GUI::ILightWidget* const owned : widget.GetSkinData().GetOwnedLightWidgets())
            if (auto* const subSkin = dynamic_cast<CGUISubSkinLightWidget*>(owned))
                found.push_back(subSkin);
        return found;
    }
    [[nodiscard]] CGUISubSkinLightWidget* SubSkin()
    {
        const auto found = SubSkins();
        return found.size() == 1 ? found.front() : nullptr;
    }
    // Those in the skin widget's own tree, in depth-first order.
    [[nodiscard]] std::vector<CGUISubSkinLightWidget*> SubSkinsInTree()
    {
        std::vector<CGUISubSkinLightWidget*> found;
        CollectSubSkins(widget.GetInternalLightWidget(), found);
        return found;
    }
    // The object id of the sub-skin's own model.
    template<class T>
    [[nodiscard]] static T* FindIn(CGUISubSkinLightWidget& subSkin, const char* id)
    {
        return subSkin.GetSkinData().GetSkinModel()->GetObjects().GetTypedObject<T>(id, false);
    }

    static void CollectSubSkins(GUI::ILightWidget& parent,
                                std::vector<CGUISubSkinLightWidget*>& found)
    {
        std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(parent.GetChildren());
        for (it->First(); !it->IsDone(); it->Next())
        {
            GUI::ILightWidget* const child = it->GetCurrent();
            if (auto* const subSkin = dynamic_cast<CGUISubSkinLightWidget*>(child))
                found.push_back(subSkin);
            CollectSubSkins(*child, found);
        }
    }

    std::string folder;
    std::vector<std::string> boxes;
    // The action factories a test registers with the skin widget count themselves here. The
    // widget owns them and deletes them when it goes, so the count is declared before it.
    int liveActionFactories = 0;
    CGUISkinWidget widget;
    CSubSkinTestWindow window;
};

// A skin file of one persistent value "gain" (0 to 1, default d) that the sub-skin's own text
// shows in its name.
inline std::string GainSubSkin(const char* name, double defaultGain = 0.5)
{
    return std::string("<SKIN name='") + name +
           "'><MODEL><PARAM id='gain' max='1' persistent='true' default='" +
           std::to_string(defaultGain) + "'/></MODEL><PARAM_TEXT param_id='gain'/></SKIN>";
}

// text as an XML attribute value between quotes of either kind.
inline std::string XmlAttributeText(const std::string& text)
{
    std::string escaped;
    for (const char c : text)
    {
        switch (c)
        {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace Mirren::AppEngine::Testing
