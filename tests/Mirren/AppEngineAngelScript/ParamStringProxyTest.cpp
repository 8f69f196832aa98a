// Parameters and strings through their proxies: the operators write exactly the computed value
// with one read and one write, never inside a capture gesture, and answer the proxy; null texts
// read as empty and a detached argument leaves the target's own text.
#include "tests/Mirren/AppEngineAngelScript/ProxyTestModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Mirren::AppEngineAngelScript
{
namespace
{

using DataModel::Testing::CEventCounter;
using Testing::CProxyTestModel;

class ParamStringProxyTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(model.isReady) << model.script.Messages(); }

    CProxyTestModel model;
};

// Each row sets a start value, runs one statement and compares what reached the setter. For
// example, 3 with "param /= 4" must write 0.75 after a single read.
TEST_F(ParamStringProxyTest, ParamOperatorsReadOnceWriteOnceWithoutAGesture)
{
    const double kInfinity = std::numeric_limits<double>::infinity();
    const struct
    {
        double start;
        const char* statement;
        // NaN compares unequal even to itself, so a NaN in this column is checked with isnan
        // instead of equality.
        double written;
        // Plain assignment has no need of the old value and must read 0 times. Operators that
        // build on the old value read it exactly once.
        int reads;
    } kCases[] = {
        {0.5, "param = 2.5", 2.5, 0},
        {0.5, "param = true", 1.0, 0},
        {0.5, "param = false", 0.0, 0},
        {3.0, "param++", 4.0, 1},
        {3.0, "param--", 2.0, 1},
        {3.0, "param += 0.5", 3.5, 1},
        {3.0, "param -= 0.5", 2.5, 1},
        {3.0, "param *= 2", 6.0, 1},
        {3.0, "param /= 4", 0.75, 1},
        {3.0, "param /= 0", kInfinity, 1},
        {-3.0, "param /= 0", -kInfinity, 1},
        {0.0, "param /= 0", std::nan(""), 1},
        {0.25, "param = constParam", 0.25, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.statement);
        // The start value is written before the read count is cleared and the counters are
        // attached. In another order the preparation would count as part of the statement.
        model.param.SetValue(c.start);
        model.param.reads = 0;
        CEventCounter sets(model.param.GetSetEvent());
        CEventCounter begins(model.param.GetBeginCaptureEvent());
        CEventCounter ends(model.param.GetEndCaptureEvent());
        // Each operator answers the proxy itself.
        EXPECT_EQ(model.Run(std::string("return \"\" + ((") + c.statement + ") is param);"), "true")
            << model.script.Messages();
        // The setter gets the computed value; whether a NaN counts as a change is the model's.
        if (std::isnan(c.written))
            EXPECT_TRUE(std::isnan(model.param.lastSet));
        else
            EXPECT_EQ(model.param.lastSet, c.written);
        // One set is expected in the last row too, where 0.25 is written over 0.25: the operator
        // does not skip an equal value.
        EXPECT_EQ(sets.GetCount(), 1);
        EXPECT_EQ(model.param.reads, c.reads);
        EXPECT_EQ(begins.GetCount(), 0);
        EXPECT_EQ(ends.GetCount(), 0);
    }
}

TEST_F(ParamStringProxyTest, ParamsReadAsNumbers)
{
    model.param.SetValue(3.0);
    // "10 - param" must give 7, not -7, so the order of the operands is kept when the number
    // stands on the left. The last term shows that constParam holds 0.25.
    EXPECT_EQ(model.Run(R"(
        double a = param;
        return "" + a + "," + (param + 1) + "," + (param - 1) + "," + (param * 2) + ","
            + (param / 2) + "," + (10 - param) + "," + (constParam * 4);)"),
              "3,4,2,6,1.5,7,1")
        << model.script.Messages();
}

TEST_F(ParamStringProxyTest, StringOperators)
{
    const struct
    {
        const char* start;  // null: the model holds a null text
        const char* code;
        const char* result;
        // The model's own text after the script. Null demands that the text is still null, so
        // reading it as empty must not write an empty text back.
        const char* written;
    } kCases[] = {
        {nullptr, "string s = text; return s;", "", nullptr},
        {nullptr, "return text + \"a\";", "a", nullptr},
        {"ab", "return text + constText;", "abxyz", "ab"},
        {"ab", "return constText + text;", "xyzab", "ab"},
        {"ab", "text = \"new\"; return text;", "new", "new"},
        {"ab", "text = constText; return text;", "xyz", "xyz"},
        {"ab", "text += constText; return text;", "abxyz", "abxyz"},
        {"ab", "text += \"c\"; return text;", "abc", "abc"},
        {nullptr, "text += \"c\"; return text;", "c", "c"},
        {"ab", "return \"\" + ((text = \"z\") is text);", "true", "z"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.code);
        // Runs for each row, so a text written by the row before does not carry over.
        model.text.SetValue(c.start);
        EXPECT_EQ(model.Run(c.code), c.result) << model.script.Messages();
        if (c.written == nullptr)
            EXPECT_EQ(model.text.GetValue(), nullptr);
        else
            EXPECT_STREQ(model.text.GetValue(), c.written);
    }
}

TEST_F(ParamStringProxyTest, AppendingADetachedStringRaisesAndWritesTheOwnTextBack)
{
    // A second tree whose only proxy is detached, handed to the script as a global.
    DataModel::Objects::CCaptureString other("other");
    CASProxyPool* pool = new CASProxyPool(1);
    CASConstCaptureStringProxy* detached = pool->CreateProxy<CASConstCaptureStringProxy>(0, &other);
    // The engine keeps this address without owning the proxy, so the pool is released only after
    // the last script run.
    ASSERT_GE(model.script.engine.GetScriptEngine()->RegisterGlobalProperty(
                  "Mn::ConstString detached", detached),
              0);
    // From here on the proxy no longer reaches other, but its memory stays valid for the script.
    pool->DetachAll();

    model.text.SetValue("own");
    CEventCounter sets(model.text.GetSetEvent());
    // The exception does not stop the native operator midway. The detached argument reads as
    // empty, so "own" plus nothing is written back, which is the single set event counted below.
    EXPECT_EQ(model.ExceptionOf("text += detached;"), "Dead object access");
    EXPECT_STREQ(model.text.GetValue(), "own");
    // Checked before the next statement, which writes to the same text.
    EXPECT_EQ(sets.GetCount(), 1);
    EXPECT_EQ(model.ExceptionOf("text = detached;"), "Dead object access");
    // Plain assignment does not combine with the old text, so the empty text read from the
    // detached argument replaces "own".
    EXPECT_STREQ(model.text.GetValue(), "");
    EXPECT_STREQ(other.GetValue(), "other");
    pool->Release();
}

} // namespace
} // namespace Mirren::AppEngineAngelScript
