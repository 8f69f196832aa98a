// The XML, utf8 and stop-watch modules, through scripts.
#include "tests/Mirren/AngelScriptEngine/ScriptTestEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace Mirren::AngelScriptEngine
{
namespace
{

using Testing::CScriptTestEngine;

// One row of a test table. The code is a function body that returns a string, run through
// Evaluate; the pointers refer to string literals, so a row owns nothing.
struct CScriptCase
{
    const char* name;
    const char* code;
    const char* expected;
};

// Success when the engine is ready and every case gives its expected text; otherwise each case
// that differs, with what it gave and the engine's messages.
[[nodiscard]] ::testing::AssertionResult RunCases(CScriptTestEngine& script,
                                                  const CScriptCase* begin, const CScriptCase* end)
{
    // Checked once up front, since otherwise every case would fail for the same reason.
    if (!script.isReady)
        return ::testing::AssertionFailure() << "the engine is not ready: " << script.Messages();
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    // All cases run in the same engine, one after the other, and a mismatch does not end the loop,
    // so one run reports every case that differs.
    for (const CScriptCase* c = begin; c != end; ++c)
    {
        const std::string given = script.Evaluate(c->code);
        if (given == c->expected)
            continue;
        // Only the first mismatch replaces the success; a new failure object for each later one
        // would discard the text gathered so far.
        if (result)
            result = ::testing::AssertionFailure();
        result << "\n" << c->name << ": gave \"" << given << "\", expected \"" << c->expected
               << "\" " << script.Messages();
    }
    return result;
}

// Helpers the XML cases share: a node's outline as text.
constexpr const char* kXmlHelpers = R"(
string outline(XmlNode@ n) {
    string s = n.type + ":" + n.name;
    array<string>@ keys = n.attributes.getKeys();
    keys.sortAsc();
    for (uint i = 0; i < keys.length(); ++i) s += " " + keys[i] + "=" + string(n.attributes[keys[i]]);
    if (n.childNodes.length() > 0) {
        s += "[";
        for (uint i = 0; i < n.childNodes.length(); ++i) s += (i > 0 ? "," : "") + outline(n.childNodes[i]);
        s += "]";
    }
    return s;
}
// An out argument reaches the script's variable whatever the call did: a refused write leaves
// it empty.
string write(XmlNode@ n, bool sorted) { string text = "unchanged"; bool ok = XmlWrite(n, text, sorted); return ok + ":" + text; }
)";

TEST(ScriptXmlTest, ParseAndWrite)
{
    CScriptTestEngine script;
    // The helpers are compiled into the module before the table runs, because nearly all the cases
    // call outline or write.
    ASSERT_TRUE(script.engine.AddScriptSection("xml.as", kXmlHelpers, &script.log, 0));
    ASSERT_TRUE(script.engine.BuildModule(&script.log)) << script.Messages();
    // An outline reads type:name, then attributes in sorted key order, then children in brackets:
    // "0:a x=1[2:hi,1:c]" is an element with a text and a comment child. An invalid type refuses
    // the whole write at the root but only drops the node when it is a child. A node met twice is
    // legal unless it is its own ancestor, so cycle detection cannot simply refuse nodes already
    // seen. The cycle case removes the link again before returning. The depth case compares just
    // the six characters of "false:".
    const CScriptCase kCases[] = {
        {"text and comment", R"(return outline(XmlParse("<a x='1'>hi<!--c--></a>"));)", "0:a x=1[2:hi,1:c]"},
        {"only the root", R"(return outline(XmlParse("<?xml version='1.0'?><!--before--><r/>"));)", "0:r"},
        {"entities", R"(XmlNode@ n = XmlParse("<a v='&lt;'>&amp;</a>"); return outline(n) + "|" + write(n, false);)",
         R"(0:a v=<[2:&]|true:<?xml version="1.0" encoding="UTF-8"?><a v="&lt;">&amp;</a>)"},
        {"malformed", R"(return XmlParse("<a>") is null ? "null" : "node";)", "null"},
        {"sorted attributes", R"(XmlNode n; n.name = "e"; n.attributes["b"] = "2"; n.attributes["a"] = "1";
            return write(n, true) + "|" + write(n, true);)",
         R"(true:<?xml version="1.0" encoding="UTF-8"?><e a="1" b="2"/>|true:<?xml version="1.0" encoding="UTF-8"?><e a="1" b="2"/>)"},
        {"number and empty name skipped", R"(XmlNode n; n.name = "e"; n.attributes["n"] = 5; n.attributes[""] = "x"; n.attributes["s"] = "y";
            return write(n, true);)", R"(true:<?xml version="1.0" encoding="UTF-8"?><e s="y"/>)"},
        {"bad root type", R"(XmlNode n; n.type = XmlNodeType(7); return write(n, false);)", "false:"},
        {"bad child dropped", R"(XmlNode@ n = XmlParse("<a><b/><c/></a>"); n.childNodes[0].type = XmlNodeType(7);
            return write(n, false);)", R"(true:<?xml version="1.0" encoding="UTF-8"?><a><c/></a>)"},
        {"cycle refused", R"(XmlNode@ n = XmlParse("<a><b/></a>"); n.childNodes[0].childNodes.insertLast(n);
            string r = write(n, false); n.childNodes[0].childNodes.removeLast(); return r;)", "false:"},
        {"too deep refused", R"(XmlNode@ root = XmlNode(); root.name = "r"; XmlNode@ at = root;
            for (int i = 0; i < 300; ++i) { XmlNode c; c.name = "d"; at.childNodes.insertLast(c); @at = c; }
            return write(root, false).substr(0, 6);)", "false:"},
        {"shared node written twice", R"(XmlNode@ n = XmlParse("<a/>"); XmlNode@ s = XmlParse("<s/>");
            n.childNodes.insertLast(s); n.childNodes.insertLast(s); return write(n, false);)",
         R"(true:<?xml version="1.0" encoding="UTF-8"?><a><s/><s/></a>)"},
    };
    EXPECT_TRUE(RunCases(script, std::begin(kCases), std::end(kCases)));
}

TEST(ScriptXmlTest, FilesRoundTrip)
{
    CScriptTestEngine script;
    const std::string path = testing::TempDir() + "script-xml-round-trip.xml";
    // The path is spliced between the quotes of two script string literals. The early return tells
    // a failed write apart from a failed read.
    const std::string code = R"(XmlNode@ n = XmlParse("<a k='v'><b>t</b></a>");
        if (!XmlWriteFile(n, ")" + path + R"(")) return "write failed";
        XmlNode@ back = XmlParseFile(")" + path + R"(");
        string text; XmlWrite(back, text); return text;)";
    // The text is not a byte copy of the input: the writer adds the declaration and turns the
    // single quotes into double ones.
    EXPECT_EQ(script.Evaluate(code), R"(<?xml version="1.0" encoding="UTF-8"?><a k="v"><b>t</b></a>)")
        << script.Messages();
    EXPECT_EQ(script.Evaluate(R"(return XmlParseFile("/nonexistent/x.xml") is null ? "null" : "node";)"), "null");
    // Reached even after a mismatch, because the checks above are EXPECT and not ASSERT.
    std::remove(path.c_str());
}

TEST(ScriptUtf8Test, Iterator)
{
    CScriptTestEngine script;
    // index() counts bytes, so the x after a two-byte character is at 2, and -1 means outside the
    // text. A new iterator stands before the first character, so next(3) lands on the third, while
    // next(0) reads without moving. An invalid byte gives an empty string and holds the iterator:
    // further calls stay at index 1. The expected text is split after \xA9 because a C++ hex
    // escape takes in every hex digit that follows, here the 1.
    const CScriptCase kCases[] = {
        {"a then e acute", R"(utf8::iterator it("a\xC3\xA9"); string s = it.next() + it.index();
            s += "," + it.next() + it.index(); s += "," + it.next() + it.index(); return s;)", "a0,\xC3\xA9" "1,-1"},
        {"empty first and last", R"(utf8::iterator it(""); string f = it.first(); string l = it.last();
            return f + "|" + l + "|" + it.index();)", "||-1"},
        {"next with 3 enters the text", R"(utf8::iterator it("abcd"); return it.next(3);)", "c"},
        {"next with 0", R"(utf8::iterator it("ab"); string s = it.next(0) + "|"; s += it.first(); s += it.next(0); return s;)", "|aa"},
        {"previous at the start", R"(utf8::iterator it("ab"); it.first(); string s = it.previous() + "|" + it.index();
            return s + "|" + it.next();)", "|-1|a"},
        {"reverse loop", R"(utf8::iterator it("ab\xE2\x82\xAC"); string s = it.last(); string c;
            while ((c = it.previous()) != "") s += c; return s + "|" + it.next();)", "\xE2\x82\xAC" "ba|a"},
        {"copy keeps the offset", R"(utf8::iterator it("\xC3\xA9x"); it.next(); it.next(); utf8::iterator copy(it);
            return copy.index() + copy.next(0);)", "2x"},
        {"invalid middle byte", R"(utf8::iterator it("a\xFF" "b"); string s = it.next() + "|" + it.next() + "|" + it.index();
            return s + "|" + it.next() + "|" + it.index();)", "a||1||1"},
    };
    EXPECT_TRUE(RunCases(script, std::begin(kCases), std::end(kCases)));
}

TEST(ScriptUtf8Test, ValidationRepairAndLength)
{
    CScriptTestEngine script;
    // A replacement is the three bytes EF BF BD. The overlong pair C0 AF becomes one replacement
    // character, not two, hence length 1. Length counts characters, so a four-byte one between two
    // letters gives 3.
    const CScriptCase kCases[] = {
        {"lone continuation", R"(return utf8::isValid("\x80") + "|" + utf8::replaceInvalid("a\x80");)", "false|a\xEF\xBF\xBD"},
        {"overlong slash", R"(return utf8::isValid("\xC0\xAF") + "|" + utf8::length(utf8::replaceInvalid("\xC0\xAF"));)", "false|1"},
        {"surrogate", R"(return utf8::isValid("\xED\xA0\x80") + "";)", "false"},
        {"empty is valid", R"(return utf8::isValid("") + "";)", "true"},
        {"four-byte character", R"(return "" + utf8::length("a\xF0\x9F\x8E\xB5" "b");)", "3"},
    };
    EXPECT_TRUE(RunCases(script, std::begin(kCases), std::end(kCases)));
    // On invalid input length raises an exception instead of returning a number a script could
    // mistake for a count.
    EXPECT_EQ(script.Evaluate(R"(return "" + utf8::length("\x80");)"), "<failed>");
    EXPECT_TRUE(script.HasMessage(Core::kMessageTypeError, "Exception: Invalid UTF-8")) << script.Messages();
    // The same exception can be caught inside the script, and the failed evaluation before it does
    // not stop the engine from running more code.
    EXPECT_EQ(script.Evaluate(R"(try { utf8::length("\xFF"); return "none"; } catch { return "caught"; })"), "caught");
}

TEST(ScriptStopWatchTest, Measures)
{
    CScriptTestEngine script;
    // The empty loop spins until the clock moves past b, so the stopped time is above zero even
    // where the clock ticks coarsely. The second Stop must leave the reading alone. After the
    // restart only a wide upper bound is checked, since the exact reading depends on the machine.
    const CScriptCase kCases[] = {
        {"new watch", R"(StopWatch w; return w.elapsed == 0 ? "0" : "not 0";)", "0"},
        {"running, stopped, stopped again, restarted", R"(StopWatch w; w.Start();
            double a = w.elapsed; double b = w.elapsed; while (w.elapsed == b) {}
            w.Stop(); double stopped = w.elapsed; w.Stop();
            string s = (b >= a) + "," + (stopped > 0) + "," + (w.elapsed == stopped);
            w.Start(); return s + "," + (w.elapsed < stopped + 1000);)", "true,true,true,true"},
    };
    EXPECT_TRUE(RunCases(script, std::begin(kCases), std::end(kCases)));
}

} // namespace
} // namespace Mirren::AngelScriptEngine
