// The engine objects a GUI action brackets its changes with, found through its connector: what is
// missing or answers nothing stays null, the rest is found; asking never logs.
#include "Mirren/AppEngine/GUIActions/GuiEngineObjects.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/TypedObjectLookup.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// Answers the objects of a dictionary and records every id asked for.
class CDictionaryConnect final : public IAppModelConnect
{
public:
    explicit CDictionaryConnect(IAppObjectsDictionary& objects) : objects(objects) {}
    Runtime::IDynamicObject* GetObject(const char* id) override
    {
        asked.emplace_back(id);
        return objects.GetObject(id);
    }
    System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }

    IAppObjectsDictionary& objects;
    std::vector<std::string> asked;
};

TEST(GuiEngineObjectsTest, TheCaptureObjectsAreFoundOrLeftNull)
{
    CSkinModel model{nullptr, nullptr, nullptr, nullptr};
    IAppObjectsDictionary& objects = model.GetObjects();
    Corvex::Testing::CLightWidgetHarness harness({40, 40});
    GUI::IWidget& widget = harness.GetAdapter();
    auto* const widgetObject = new Runtime::CDynamicObject();
    ASSERT_TRUE(widgetObject->AddSubObject(new Core::TOwnership<GUI::IWidget>(&widget, false),
                                           Runtime::kWidgetInterfaceId));
    ASSERT_TRUE(objects.AddObject("mirrenUI.widget", widgetObject, true));
    // An object that is no action.
    ASSERT_TRUE(objects.AddObject("gui.BeginCapture", new Runtime::CDynamicObject(), true));
    auto* const end = new DataModel::Objects::CAction(nullptr, false);
    ASSERT_TRUE(model.AddConstAction("gui.EndCapture", end, nullptr, true));

    CDictionaryConnect connector(objects);
    CGuiEngineObjects record;
    EXPECT_TRUE(FindGuiCaptureObjects(record, connector));
    EXPECT_EQ(record.beginCapture, nullptr);
    EXPECT_EQ(record.endCapture, static_cast<DataModel::Objects::IConstAction*>(end));
    EXPECT_EQ(record.widget, &widget);
    // Through the connector, so that the pre-pass learns the ids the action refers to.
    EXPECT_EQ(connector.asked,
              (std::vector<std::string>{"gui.BeginCapture", "gui.EndCapture", "mirrenUI.widget"}));

    CSkinModel emptyModel{nullptr, nullptr, nullptr, nullptr};
    CDictionaryConnect none(emptyModel.GetObjects());
    EXPECT_TRUE(FindGuiCaptureObjects(record, none));
    EXPECT_EQ(record.beginCapture, nullptr);
    EXPECT_EQ(record.endCapture, nullptr);
    EXPECT_EQ(record.widget, nullptr);
}

} // namespace
} // namespace Mirren::AppEngine
