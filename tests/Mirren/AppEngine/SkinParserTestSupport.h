// What the skin reader tests share: a trace of the elements that reach registered handlers, the
// messages of a log as "severity|text" lines, and the paths of the skin fixtures.
#pragma once

#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::AppEngine::Testing
{

inline std::string SkinFixture(const std::string& name)
{
    return std::string(CORVEX_FIXTURES_DIR) + "/skins/" + name;
}

// Every message of the log as "<severity>|<text>", in order.
inline std::vector<std::string> Messages(const CoreUtilities::CMemMessageLog& log)
{
    std::vector<std::string> lines;
    for (const auto& entry : log.GetEntries())
        lines.push_back(std::to_string(entry.type) + "|" + entry.message.c_str());
    return lines;
}

// The attributes of an element as " name=value" pairs sorted by name.
inline std::string DescribeAttributes(const Containers::IConstNamedAttributes& attributes)
{
    std::vector<std::string> pairs;
    Containers::ForEachAttribute(attributes,
                                 [&](const char* name, const char* value) {
                                     pairs.push_back(std::string(" ") + name + "=" +
                                                     (value != nullptr ? value : "(null)"));
                                 });
    std::sort(pairs.begin(), pairs.end());
    std::string text;
    for (const auto& pair : pairs)
        text += pair;
    return text;
}

// Registers start and end handlers for the given names with a parser and writes "<name a=v>" and
// "</name>" for every element that reaches them. Names in failingNames fail at their start.
// Element starts may also call a hook (a test's own look at the parser during the parse).
class CElementTrace
{
public:
    using CHook = std::function<void(const char* name, const Containers::IConstNamedAttributes&)>;

    CElementTrace(CSkinParser& parser, std::vector<std::string> names,
                  std::vector<std::string> failingNames = {})
        : parser(parser), failingNames(std::move(failingNames))
    {
        for (const auto& name : names)
            Register(name);
    }

    void Register(const std::string& name)
    {
        handlers.push_back(std::make_unique<CHandler>(*this, name));
        CHandler* handler = handlers.back().get();
        parser.RegisterElementHandler(
            name.c_str(),
            new Core::TArgReturnCommand<CHandler, bool, const Containers::IConstNamedAttributes&>(
                handler, &CHandler::OnStart));
        parser.RegisterElementEndHandler(
            name.c_str(), new Core::TReturnCommand<CHandler, bool>(handler, &CHandler::OnEnd));
    }

    void SetHook(CHook newHook) { hook = std::move(newHook); }
    [[nodiscard]] const std::vector<std::string>& Lines() const { return lines; }
    void Clear() { lines.clear(); }

private:
    struct CHandler
    {
        CHandler(CElementTrace& trace, std::string name) : trace(trace), name(std::move(name)) {}

        bool OnStart(const Containers::IConstNamedAttributes& attributes)
        {
            trace.lines.push_back("<" + name + DescribeAttributes(attributes) + ">");
            if (trace.hook)
                trace.hook(name.c_str(), attributes);
            return std::find(trace.failingNames.begin(), trace.failingNames.end(), name) ==
                   trace.failingNames.end();
        }

        bool OnEnd()
        {
            trace.lines.push_back("</" + name + ">");
            return true;
        }

        CElementTrace& trace;
        std::string name;
    };

    CSkinParser& parser;
    std::vector<std::string> failingNames;
    std::vector<std::unique_ptr<CHandler>> handlers;
    std::vector<std::string> lines;
    CHook hook;
};

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace Mirren::AppEngine::Testing
