// The editor's About box: the About skin of the data folder with the plug-in's and the skin's
// variables, and the text box when there is no About skin, by plug-in information, skin texts
// and the show-skin-information flag.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "Mirren/AppEngine/GUISkinAboutDialog.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Platform/Headless/Desktop.h"

#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace Mirren::Audio::Plugin
{
namespace
{

// Builds the About window it is asked to run without a modal loop and keeps what its skin read.
class CAboutRecordingGUI final : public CAudioPluginSkinGUI
{
public:
    // Stays empty until a dialog has been created and read, so a test can tell "no About window"
    // from a window with empty texts.
    std::optional<std::map<std::string, std::string>> shown;
    double zoom = 0.0;

protected:
    bool RunAboutDialog(AppEngine::CGUISkinAboutDialog& dialog) override
    {
        // A failed creation returns before shown is set.
        if (!dialog.Create(Platform::kNoWindow))
            return false;
        std::map<std::string, std::string> texts;
        // These ids have to match the STRING ids of kAboutTestSkin.
        for (const char* id : {"name", "skin", "author", "engine"})
        {
            auto* const value = dialog.GetSkinWidget()
                                    .GetSkinData()
                                    .GetSkinModel()
                                    ->GetObjects()
                                    .GetTypedObject<AppEngine::ISkinModel::String>(id, false);
            // An absent object or a null text becomes "<missing>", because a std::string must not
            // be built from null. The texts are copied, so they outlast the dialog destroyed
            // below.
            texts[id] = value != nullptr && value->GetValue() != nullptr ? value->GetValue()
                                                                         : "<missing>";
        }
        shown = texts;
        dialog.Destroy();
        return true;
    }
};

// Each string's default is one variable, so the value read back is what the variable was replaced
// with.
constexpr char kAboutTestSkin[] =
    "<SKIN width='100' height='60'><MODEL>"
    "<STRING id='name' persistent='true' default='$SOFTWARE_NAME$'/>"
    "<STRING id='skin' persistent='true' default='$SKIN_NAME$'/>"
    "<STRING id='author' persistent='true' default='$SKIN_AUTHOR$'/>"
    "<STRING id='engine' persistent='true' default='$SKIN_ENGINE_VERSION$'/>"
    "</MODEL></SKIN>";

class AudioPluginSkinGUIAboutTest : public Testing::CSkinGUIFixture
{
protected:
    // The editor was given a pointer into the plug-in's data, so it is disconnected before the
    // base class tears down.
    void TearDown() override
    {
        about.SetConnections(nullptr);
        CSkinGUIFixture::TearDown();
    }
    // The editor's skin with these root texts, loaded in the host window.
    void OpenWithSkin(const std::string& rootAttributes)
    {
        // The file is written before the editor connects and opens, so each case loads its own
        // root attributes.
        WriteFile(plugin->paths.defaultSkin,
                  "<SKIN width='120' height='80' " + rootAttributes + "/>");
        about.SetConnections(&plugin->connections);
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // its next statement.
        ASSERT_TRUE(about.Open(host.GetNativeHandle()));
        Platform::Headless::Pump();
    }
    std::string Engine() { return about.GetGUISkinWidget().GetEngineVersion(); }

    DSP::CFilterProductInfo product{"Halvern Audio", "Corvex",         "1.2", "(c) 2026 Halvern",
                                    nullptr,         0};
    CAboutRecordingGUI about;
};

TEST_F(AudioPluginSkinGUIAboutTest, TheAboutSkinOfTheDataFolderReadsTheSkinsTexts)
{
    struct Case
    {
        std::string rootAttributes;
        std::string skin;
        std::string author;
    };
    // A skin without a name reads as "No Name" and one without an author as "Unknown".
    const Case cases[] = {
        {"name='Night' author='Ann'", "Night", "Ann"},
        {"name='Night'", "Night", "Unknown"},
        {"", "No Name", "Unknown"},
    };
    // Set before OpenWithSkin, which connects the editor with the paths as they then stand.
    plugin->paths.about = plugin->paths.data + "/About/About.xml";
    WriteFile(plugin->paths.about, kAboutTestSkin);
    plugin->connections.productInfo = &product;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rootAttributes);
        OpenWithSkin(c.rootAttributes);
        // Drops the previous case's texts, so they cannot pass for this one's.
        about.shown.reset();
        about.ShowAbout();
        ASSERT_TRUE(about.shown.has_value());
        EXPECT_EQ((*about.shown)["name"], "Corvex");
        EXPECT_EQ((*about.shown)["skin"], c.skin);
        EXPECT_EQ((*about.shown)["author"], c.author);
        EXPECT_EQ((*about.shown)["engine"], Engine());
        // Two empty versions would satisfy the comparison above, so the version has to hold
        // something.
        EXPECT_FALSE(Engine().empty());
        about.Close();
    }
    // With an About skin present, no case may fall back to the text box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AudioPluginSkinGUIAboutTest, WithoutAboutSkinATextBoxTellsThePluginAndItsSkin)
{
    struct Case
    {
        const char* what;
        bool hasProduct;
        bool showSkin;
        std::string rootAttributes;
        std::string expected;
    };
    // The test does not write this file, so the editor has to use the text box.
    plugin->paths.about = plugin->paths.data + "/About/Missing.xml";
    const std::string full = "About Corvex: Corvex (v1.2), by Halvern Audio";
    const Case cases[] = {
        {"everything", true, true, "name='Night' author='Ann' comment='Dark'",
         full + "\nSkin: Night\nSkin design: Ann\nSkin comment: Dark\nTAVML engine version: " +
             "{engine}\n(c) 2026 Halvern\n"},
        {"no plug-in information", false, true, "name='Night' author='Ann'",
         "About This Plug-in: This Plug-in\nSkin: Night\nSkin design: Ann\n"
         "TAVML engine version: {engine}\n"},
        {"skin without author", true, true, "name='Night'",
         full + "\nSkin: Night\nTAVML engine version: {engine}\n(c) 2026 Halvern\n"},
        {"skin information off", true, false, "name='Night' author='Ann'",
         full + "\n(c) 2026 Halvern\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        plugin->connections.productInfo = c.hasProduct ? &product : nullptr;
        plugin->connections.options.skinChoiceEnabled = c.showSkin;
        OpenWithSkin(c.rootAttributes);
        // Keeps the count below to the boxes of this case's ShowAbout.
        boxes.clear();
        about.ShowAbout();
        EXPECT_FALSE(about.shown.has_value());
        ASSERT_EQ(boxes.size(), 1u);
        std::string expected = c.expected;
        // The engine version is known once the skin is open, so it is filled in here; 8 is the
        // length of "{engine}". The case without skin information has no placeholder, hence the
        // npos check.
        const std::size_t at = expected.find("{engine}");
        if (at != std::string::npos)
            expected.replace(at, 8, Engine());
        // The last line is the maker's web address.
        const std::string& box = boxes[0];
        // Something has to follow the expected text. This also keeps the substr calls below within
        // the string, as a start past the end would throw.
        ASSERT_GT(box.size(), expected.size());
        EXPECT_EQ(box.substr(0, expected.size()), expected);
        EXPECT_EQ(box.substr(expected.size(), 8), "https://");
        // No line break after the expected part: the address is one line and ends the text.
        EXPECT_EQ(box.find('\n', expected.size()), std::string::npos);
        about.Close();
    }
}

} // namespace
} // namespace Mirren::Audio::Plugin
