// Custom widget factory entries: the owned flag decides whether the entry deletes its factory,
// and the entry keeps a copy of its name of its own.
#include "Mirren/AppEngine/CustomWidgetFactoryEntry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

// Counts its deletions in a counter the test keeps.
class CCountedWidgetFactory final : public ICustomWidgetFactory
{
public:
    explicit CCountedWidgetFactory(int& deletions) : deletions(deletions) {}
    ~CCountedWidgetFactory() override { ++deletions; }
    ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes&) override
    {
        return nullptr;
    }

private:
    int& deletions;
};

TEST(CustomWidgetFactoryEntryTest, OnlyAnOwnedFactoryDiesWithItsEntry)
{
    int deletions = 0;
    CCountedWidgetFactory borrowed(deletions);
    auto* const builder = reinterpret_cast<CSkinUIElementsHandler*>(&deletions);
    {
        CCustomWidgetFactoryEntry entry(builder, "PLUGIN_EDITOR_WIDGET", &borrowed, 0);
        EXPECT_EQ(entry.factory.GetObject(), &borrowed);
        EXPECT_EQ(entry.builder, builder);
    }
    EXPECT_EQ(deletions, 0) << "owned flag 0 never deletes";
    {
        auto entry = std::make_unique<CCustomWidgetFactoryEntry>(builder, "METER",
            new CCountedWidgetFactory(deletions), 1);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1) << "owned flag 1 deletes the factory with the entry";
}

TEST(CustomWidgetFactoryEntryTest, TheEntryKeepsItsOwnCopyOfTheName)
{
    int deletions = 0;
    CCountedWidgetFactory factory(deletions);
    std::string name = "PLUGIN_EDITOR_WIDGET";
    CCustomWidgetFactoryEntry entry(nullptr, name.c_str(), &factory, 0);
    EXPECT_NE(entry.name.c_str(), name.c_str());
    name.assign("CHANGED_NAME_THAT_IS_LONGER");
    EXPECT_STREQ(entry.name.c_str(), "PLUGIN_EDITOR_WIDGET");
    const CCustomWidgetFactoryEntry unnamed(nullptr, nullptr, &factory, 0);
    EXPECT_STREQ(unnamed.name.c_str(), "");
}

} // namespace
} // namespace Mirren::AppEngine
