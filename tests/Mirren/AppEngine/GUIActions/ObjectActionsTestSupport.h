// What the object exchange tests share: the six object actions registered beside the other GUI
// actions (load and save placing relative paths under a folder the test chooses), a clean system
// clipboard, and the error boxes the actions show, answered and recorded.
#pragma once

#include "GUIActionsTestSupport.h"

#include "Mirren/AppEngine/GUIActions/ObjectClipboardActions.h"
#include "Mirren/AppEngine/GUIActions/ObjectFileActions.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/System/Clipboard.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Mirren::AppEngine::GUIActions::Testing
{

// The object actions in the order a skin's user interface registers them.
inline void RegisterObjectActionFactories(CSkinModelFactory& factory, const std::string& baseFolder)
{
    factory.RegisterCustomActionFactory("LoadObject",
                                        new CLoadObjectActionFactory(baseFolder.c_str()), true);
    factory.RegisterCustomActionFactory("SaveObject",
                                        new CSaveObjectActionFactory(baseFolder.c_str()), true);
    factory.RegisterCustomActionFactory("DisplayObjectLoadDialog",
                                        new CLaunchObjectLoadDialogActionFactory(), true);
    factory.RegisterCustomActionFactory("DisplayObjectSaveDialog",
                                        new CLaunchObjectSaveDialogActionFactory(), true);
    factory.RegisterCustomActionFactory("CopyObject", new CCopyObjectActionFactory(), true);
    factory.RegisterCustomActionFactory("PasteObject", new CPasteObjectActionFactory(), true);
}

inline std::string ReadObjectTestFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Message boxes are answered with OK and recorded as "<caption>|<text>".
class CObjectActionTest : public CGuiActionTest
{
protected:
    void SetUp() override
    {
        CGuiActionTest::SetUp();
        (void)System::GetSystemClipboard()->Clear();
        AnswerBoxes();
    }
    void TearDown() override
    {
        (void)System::GetSystemClipboard()->Clear();
        CGuiActionTest::TearDown();
    }

    void AnswerBoxes(FileChooser files = {})
    {
        Platform::Headless::CDialogResponder responder;
        responder.messageBox = [this](const Platform::CMessageBoxRequest& request)
        {
            boxes.push_back(request.caption + "|" + request.text);
            return 1;
        };
        if (files)
        {
            responder.file = [this, files](const Platform::CFileRequest& request)
            {
                fileRequests.push_back(request);
                Platform::CFileAnswer result;
                result.path = files(request);
                return result;
            };
        }
        Platform::Headless::SetDialogResponder(std::move(responder));
    }

    // A model of the objects and actions, with the object actions registered over the base.
    std::unique_ptr<CGuiActionModel> BuildObjectModel(const std::string& content,
                                                      const std::string& baseFolder = {})
    {
        const std::string base = baseFolder.empty() ? temp / "data" : baseFolder;
        return std::make_unique<CGuiActionModel>(
            WriteModelFile(temp, content),
            [base](CSkinModelFactory& factory) { RegisterObjectActionFactories(factory, base); });
    }

    std::vector<std::string> boxes;
};

// The model object under id, of any kind.
inline Runtime::IDynamicObject* ObjectOf(CGuiActionModel& model, const char* id)
{
    return model.model.GetObjects().GetObject(id);
}

} // namespace Mirren::AppEngine::GUIActions::Testing
