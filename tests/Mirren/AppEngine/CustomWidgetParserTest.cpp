// Custom widgets through the model factory: the pre-parse handler requiring what a widget asks
// for, the parse handler sizing and adding the widget, the link command binding it while its host
// widget is "mirrenUI.current_widget", and the model's clear unbinding it.
#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"

#include "Mirren/AppEngine/CustomWidgetParser.h"
#include "Mirren/DataModel/2DSize.h"
#include "Mirren/Runtime/TypedObjectLookup.h"

#include <sstream>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CWidgetJournal = std::vector<std::string>;

// Stands for the GUI widget that shows a custom widget; only its address is used.
struct SHostWidgetStandIn
{
    int unused = 0;
};

class CFixedPreferredSize final : public Graphics::IConst2DSize
{
public:
    explicit CFixedPreferredSize(Core::C2DSize size) : size(size) {}
    [[nodiscard]] Core::C2DSize GetSize() const override { return size; }
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override { return events; }

private:
    Core::C2DSize size;
    Core::CEventProvider events;
};

// Binds the ids of its "binds" attribute and notes what "mirrenUI.current_widget" answered.
class CDialWidget final : public ICustomWidget
{
public:
    CDialWidget(CWidgetJournal& journal, const Containers::IConstNamedAttributes& attributes,
                GUI::IWidget* expectedHost)
        : journal(journal), expectedHost(expectedHost)
    {
        const char* const binds = attributes.GetValue("binds");
        asked = binds != nullptr ? binds : "";
        const std::string preferred = attributes.GetValue("preferred");
        if (preferred != "none")
        {
            std::istringstream list(preferred);
            int width = 0;
            int height = 0;
            char separator = 0;
            list >> width >> separator >> height;
            size = std::make_unique<CFixedPreferredSize>(Core::C2DSize(width, height));
        }
    }
    ~CDialWidget() override { journal.emplace_back("destroy"); }

    Core::IMessageLog* SwapStoredPointer(Core::IMessageLog* newLog) override
    {
        Core::IMessageLog* const previous = log;
        log = newLog;
        return previous;
    }
    bool Bind(IAppGuiConnect* connector) override
    {
        std::string line = log == nullptr ? "bind log=none" : "bind log=set";
        if (connector->GetObject(asked.c_str()) != nullptr)
            line += " found " + asked;
        auto* const current = static_cast<GUI::IWidget*>(
            Runtime::GetNamedObjectInterface(connector->GetObject("mirrenUI.current_widget"),
                                             "mirrenUI.current_widget",
                                             Runtime::kWidgetInterfaceId, nullptr, "widget"));
        if (current != nullptr)
            line += current == expectedHost ? " current=host" : " current=other";
        if (connector->GetNotifier() != nullptr)
            line += " notifier";
        journal.push_back(line);
        return true;
    }
    void Unbind() override { journal.emplace_back("unbind"); }
    Graphics::IConst2DSize* GetPreferredSize() override { return size.get(); }

private:
    CWidgetJournal& journal;
    GUI::IWidget* expectedHost;
    Core::IMessageLog* log = nullptr;
    std::string asked;
    std::unique_ptr<CFixedPreferredSize> size;
};

class CDialFactory final : public ICustomWidgetFactory, public IAppGuiNotifier
{
public:
    CDialFactory(CWidgetJournal& journal, GUI::IWidget* host) : journal(journal), host(host) {}
    ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes& attributes) override
    {
        return new CDialWidget(journal, attributes, host);
    }
    void InvalidateRect(int, int, int, int) override {}
    void UpdatePreferredSize() override {}

private:
    CWidgetJournal& journal;
    GUI::IWidget* host;
};

// A host as the UI builder's wrapper: it unbinds its widget when disconnected.
class CWidgetHost final : public ICustomWidgetHost
{
public:
    CWidgetHost(ICustomWidget* widget, GUI::IWidget* hostWidget, IAppGuiNotifier* notifier)
        : widget(widget), hostWidget(hostWidget), notifier(notifier)
    {
    }
    ICustomWidget* GetCustomWidget() override { return widget.get(); }
    GUI::IWidget* GetHostWidget() override { return hostWidget; }
    void SetSize(int newWidth, int newHeight) override { size = {newWidth, newHeight}; }
    IAppGuiNotifier* GetNotifier() override { return notifier; }
    void Disconnect() override { widget->Unbind(); }

    std::unique_ptr<ICustomWidget> widget;
    GUI::IWidget* hostWidget;
    IAppGuiNotifier* notifier;
    Core::C2DSize size{-100, -100};
};

// The UI builder's side: keeps the hosts it is given, as its window would.
class CWidgetBuilder final : public ICustomWidgetBuilder
{
public:
    CWidgetBuilder(CSkinModelFactory& factory, GUI::IWidget* hostWidget, IAppGuiNotifier* notifier)
        : factory(factory), hostWidget(hostWidget), notifier(notifier)
    {
    }
    bool PreParseWidgetAttributes(const Containers::IConstNamedAttributes&) override
    {
        ++preParses;
        return true;
    }
    bool StartWidgetElement(const Containers::IConstNamedAttributes&) override
    {
        ++starts;
        return true;
    }
    ICustomWidgetHost* CreateWidgetHost(ICustomWidget* widget, bool) override
    {
        return new CWidgetHost(widget, hostWidget, notifier);
    }
    void AddWidget(ICustomWidgetHost* host, const Containers::CNamedAttributes& attributes,
                   bool isWidthUnset, bool isHeightUnset) override
    {
        hosts.emplace_back(static_cast<CWidgetHost*>(host));
        const char* const width = attributes.GetValue("width");
        const char* const height = attributes.GetValue("height");
        added.push_back(std::string(width != nullptr ? width : "-") + "x" +
                        (height != nullptr ? height : "-") + (isWidthUnset ? " unset-w" : "") +
                        (isHeightUnset ? " unset-h" : ""));
    }
    CSkinModelFactory* GetModelFactory() override { return &factory; }

    std::vector<std::unique_ptr<CWidgetHost>> hosts;
    std::vector<std::string> added;
    int preParses = 0;
    int starts = 0;

private:
    CSkinModelFactory& factory;
    GUI::IWidget* hostWidget;
    IAppGuiNotifier* notifier;
};

// The parse handler of the DIAL element, as the UI builder registers it.
class CDialElementHandler final : public CSkinParser::IStartCommand
{
public:
    explicit CDialElementHandler(CCustomWidgetParser& widgetParser) : widgetParser(widgetParser) {}
    bool Execute(const Containers::IConstNamedAttributes& attributes) override
    {
        return widgetParser.ParseElement(attributes);
    }

private:
    CCustomWidgetParser& widgetParser;
};

class CustomWidgetParserTest : public ModelFactoryTestBase
{
protected:
    // The window's widgets outlive the model's clear, as in a skin.
    ~CustomWidgetParserTest() override { model.Clear(); }

    // Reads the skin's model as a UI builder does: the model factory's handlers with the custom
    // widget's beside them, every id referenced.
    bool ReadSkin(const char* file)
    {
        model.GetRequiredIds().Add("*");
        factory.RegisterElementHandlers();
        (void)parser.RegisterElementHandler("DIAL", new CDialElementHandler(widgetParser));
        return parser.ParseFile(ModelFixture(file).c_str());
    }

    SHostWidgetStandIn standIn;
    GUI::IWidget* const hostWidget = reinterpret_cast<GUI::IWidget*>(&standIn);
    CWidgetJournal journal;
    CDialFactory widgets{journal, hostWidget};
    CSkinModelFactory factory{&log, &parser, &model, nullptr};
    CWidgetBuilder builder{factory, hostWidget, &widgets};
    CCustomWidgetParser widgetParser{widgets, builder};
};

TEST_F(CustomWidgetParserTest, PreParseBindsOnceWithoutLogRequiringWhatTheWidgetAsks)
{
    Containers::CNamedAttributes attributes;
    attributes.SetValue("binds", "meter[].level");
    attributes.SetValue("preferred", "none");
    ASSERT_TRUE(widgetParser.PreParseElement(attributes));
    EXPECT_EQ(journal, (CWidgetJournal{"bind log=none notifier", "unbind", "destroy"}));
    EXPECT_EQ(builder.preParses, 1);
    EXPECT_TRUE(model.GetRequiredIds().IsExposed("meter[2].level"));
}

TEST_F(CustomWidgetParserTest, TheLinkStepBindsEachWidgetWithItsHostAsCurrentWidget)
{
    ASSERT_TRUE(ReadSkin("custom-widgets.xml"));
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(builder.starts, 5);
    ASSERT_EQ(journal.size(), 5U);
    for (const std::string& line : journal)
        EXPECT_EQ(line, "bind log=set found level current=host notifier");
    EXPECT_EQ(model.GetObjects().GetObject(CCustomWidgetConnect::kCurrentWidgetId), nullptr);

    model.Clear();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "unbind"), 5);
}

TEST_F(CustomWidgetParserTest, SizesComeFromTheAttributesOrThePreferredSize)
{
    ASSERT_TRUE(ReadSkin("custom-widgets.xml"));
    const struct
    {
        Core::C2DSize size;
        const char* added; // the copied width and height ("-": none) and the unset flags
    } kExpected[] = {
        {{40, 30}, "-1x30"},          // -1 takes the preferred width
        {{40, 20}, "40x20"},          // none: the preferred size, also written into the copy
        {{0, 7}, "-5x7.9"},           // negative becomes 0; the copy keeps the element's text
        {{0, 20}, "-x20 unset-w"},    // a preferred width of -1 is not written
        {{0, 0}, "0x0"},              // no preferred size: 0
    };
    ASSERT_EQ(builder.hosts.size(), std::size(kExpected));
    for (std::size_t index = 0; index < std::size(kExpected); ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(builder.hosts[index]->size, kExpected[index].size);
        EXPECT_EQ(builder.added[index], kExpected[index].added);
    }
}

} // namespace
} // namespace Mirren::AppEngine::Testing
