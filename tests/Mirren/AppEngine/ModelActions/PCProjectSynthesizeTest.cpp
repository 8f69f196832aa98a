// PCProject and PCSynthesize over an analysis that PCAnalyze made of four XML files: points
// beyond the analysed extremes, extra and missing parameters, snapping to defaults, locked
// parameters and the gesture bracket over overlapping drags of the pad.
#include "tests/Mirren/AppEngine/ModelActions/ModelActionsTestSupport.h"

#include <filesystem>
#include <memory>

namespace Mirren::AppEngine::ModelActions::Testing
{
namespace
{

// The four files at the positions (p, q) (0, 0.5), (1, 0.5), (0.5, 0.25), (0.5, 0.75): p is the
// main component (pad x), q the second (pad y, 0.25..0.75 spread over 0..1).
class PCProjectSynthesizeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.Path().empty());
        const char* const kValues[][2] = {{"-10", "0"}, {"10", "0"}, {"0", "-5"}, {"0", "5"}};
        for (int i = 0; i < 4; ++i)
        {
            const std::string path = temp / ("root/f" + std::to_string(i) + ".xml");
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(path) << "<preset p=\"" << kValues[i][0] << "\" q=\"" << kValues[i][1]
                                << "\"/>\n";
        }
    }

    // p and q (-10..10, default 5, locked when asked), r (0..10, default 3, locked when asked),
    // s (q's range with a default at q's position 0.25 + 5e-11), the pad px and py (0..100), the
    // analysis in "pca", and the action "act" of the given type and attributes.
    [[nodiscard]] std::unique_ptr<CActionModel> Make(const std::string& actionAttributes,
                                                     bool isLocked = false)
    {
        const std::string lock = isLocked ? " locked=\"true\"" : "";
        auto model = std::make_unique<CActionModel>(WriteModelFile(
            temp,
            "  <PARAM id=\"p\" min=\"-10\" max=\"10\" default=\"5\"" + lock +
                "/>\n"
                "  <PARAM id=\"q\" min=\"-10\" max=\"10\" default=\"5\"/>\n"
                "  <PARAM id=\"r\" max=\"10\" default=\"3\"" +
                lock +
                "/>\n"
                "  <PARAM id=\"s\" min=\"-10\" max=\"10\" default=\"-4.999999999\"/>\n"
                "  <PARAM id=\"px\" max=\"100\"/>\n"
                "  <PARAM id=\"py\" max=\"100\"/>\n"
                "  <PARAM id=\"closest\" min=\"-1\" max=\"10\" default=\"-1\"/>\n"
                "  <PROPERTY id=\"pca\"/>\n"
                "  <ACTION id=\"analyze\" type=\"PCAnalyze\" property_id=\"pca\" param_ids=\"p;q\" "
                "param_paths=\"p;q\" root_path=\"" +
                temp / "root" +
                "\"/>\n"
                "  <ACTION id=\"act\" property_id=\"pca\" x_param_id=\"px\" y_param_id=\"py\" " +
                actionAttributes + "/>\n"));
        EXPECT_TRUE(model->isParsed);
        model->Run("analyze");
        return model;
    }

    [[nodiscard]] static DataModel::ParamObject& P(CActionModel& model, const std::string& id)
    {
        DataModel::ParamObject* const param = model.Find<DataModel::ParamObject>(id);
        EXPECT_NE(param, nullptr) << id;
        return *param;
    }

    CTempFolder temp;
};

TEST_F(PCProjectSynthesizeTest, ProjectionStaysWithinThePadBeyondTheAnalysedExtremes)
{
    const struct
    {
        double p;
        double q;
        double x;
        double y;
    } kCases[] = {
        {10.0, 10.0, 100.0, 100.0}, // q's position 1 lies beyond the analysed 0.75
        {-10.0, -10.0, 0.0, 0.0},
        {0.0, 0.0, 50.0, 50.0},
    };
    std::unique_ptr<CActionModel> model = Make("type=\"PCProject\" param_ids=\"p;q\"");
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.p << ", " << c.q);
        P(*model, "p").SetValue(c.p);
        P(*model, "q").SetValue(c.q);
        model->Run("act");
        EXPECT_NEAR(P(*model, "px").GetValue(), c.x, 1e-9);
        EXPECT_NEAR(P(*model, "py").GetValue(), c.y, 1e-9);
    }
}

TEST_F(PCProjectSynthesizeTest, ProjectionTakesAMissingParameterAsPositionZeroAndNeedsTheCount)
{
    const struct
    {
        const char* paramIds;
        double x;
        double y;
    } kCases[] = {
        // q at position 0 lies below the analysed 0.25.
        {"p;nothing", 100.0, 0.0},
        {"p", 42.0, 42.0},     // fewer parameters than variables: nothing is written
        {"p;q;r", 42.0, 42.0}, // more
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.paramIds);
        std::unique_ptr<CActionModel> model =
            Make(std::string("type=\"PCProject\" param_ids=\"") + c.paramIds + "\"");
        P(*model, "p").SetValue(10.0);
        P(*model, "px").SetValue(42.0);
        P(*model, "py").SetValue(42.0);
        model->Run("act");
        EXPECT_NEAR(P(*model, "px").GetValue(), c.x, 1e-9);
        EXPECT_NEAR(P(*model, "py").GetValue(), c.y, 1e-9);
    }
}

TEST_F(PCProjectSynthesizeTest, SynthesisGivesTheFileAtItsPointAndResetsExtraParameters)
{
    std::unique_ptr<CActionModel> model =
        Make("type=\"PCSynthesize\" param_ids=\"p;nothing;r\" closest_item_param_id=\"closest\"");
    P(*model, "r").SetValue(7.0);
    P(*model, "px").SetValue(100.0);
    P(*model, "py").SetValue(50.0);
    model->Run("act");
    EXPECT_DOUBLE_EQ(P(*model, "p").GetValue(), 10.0) << "the second file";
    EXPECT_DOUBLE_EQ(P(*model, "r").GetValue(), 3.0) << "beyond the analysis: its default";
    EXPECT_DOUBLE_EQ(P(*model, "closest").GetValue(), 1.0);
    EXPECT_FALSE(P(*model, "p").IsCaptured());
}

TEST_F(PCProjectSynthesizeTest, APositionNearTheDefaultsGivesTheDefaultExactly)
{
    // At the third file q's position is 0.25, 5e-11 from s's default position.
    std::unique_ptr<CActionModel> model = Make("type=\"PCSynthesize\" param_ids=\"q;s\"");
    std::unique_ptr<CActionModel> plain = Make("type=\"PCSynthesize\" param_ids=\"p;q\"");
    for (CActionModel* m : {model.get(), plain.get()})
    {
        P(*m, "px").SetValue(50.0);
        P(*m, "py").SetValue(0.0);
        m->Run("act");
    }
    EXPECT_EQ(P(*model, "s").GetValue(), -4.999999999);
    EXPECT_EQ(P(*plain, "q").GetValue(), -5.0);
}

TEST_F(PCProjectSynthesizeTest, LockedParametersAreKeptOnlyForTheExactTextTrue)
{
    const struct
    {
        const char* ignore;
        double p;
        double r;
    } kCases[] = {
        {"true", -1.0, 7.0},
        {"TRUE", 10.0, 3.0},
        {"1", 10.0, 3.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.ignore);
        std::unique_ptr<CActionModel> model =
            Make(std::string("type=\"PCSynthesize\" param_ids=\"p;q;r\" ignore_locked_params=\"") +
                     c.ignore + "\"",
                 true);
        P(*model, "p").SetValue(-1.0);
        P(*model, "r").SetValue(7.0);
        P(*model, "px").SetValue(100.0);
        P(*model, "py").SetValue(50.0);
        model->Run("act");
        EXPECT_DOUBLE_EQ(P(*model, "p").GetValue(), c.p);
        EXPECT_DOUBLE_EQ(P(*model, "q").GetValue(), 0.0) << "not locked";
        EXPECT_DOUBLE_EQ(P(*model, "r").GetValue(), c.r);
    }
}

TEST_F(PCProjectSynthesizeTest, OverlappingDragsKeepTheParametersCapturedUntilBothEnd)
{
    std::unique_ptr<CActionModel> model = Make("type=\"PCSynthesize\" param_ids=\"p;nothing\"");
    DataModel::ParamObject& x = P(*model, "px");
    DataModel::ParamObject& y = P(*model, "py");
    DataModel::ParamObject& p = P(*model, "p");
    x.BeginCapture();
    EXPECT_TRUE(p.IsCaptured());
    x.SetValue(100.0);
    y.SetValue(50.0);
    model->Run("act");
    EXPECT_TRUE(p.IsCaptured()) << "a run inside the drag leaves the capture open";
    y.BeginCapture();
    x.EndCapture();
    model->Run("act");
    EXPECT_TRUE(p.IsCaptured()) << "y is still dragged";
    y.EndCapture();
    EXPECT_FALSE(p.IsCaptured());
    EXPECT_DOUBLE_EQ(p.GetValue(), 10.0);
    // The next drag brackets the parameters again.
    x.BeginCapture();
    EXPECT_TRUE(p.IsCaptured());
    x.EndCapture();
    EXPECT_FALSE(p.IsCaptured());
}

} // namespace
} // namespace Mirren::AppEngine::ModelActions::Testing
