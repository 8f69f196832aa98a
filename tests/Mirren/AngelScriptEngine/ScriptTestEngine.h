// A script engine with a message log for the script engine's tests, and helpers that run code.
#pragma once

#include "Mirren/AngelScriptEngine/ASEngine.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AngelScriptEngine::Testing
{

class CScriptTestEngine
{
public:
    explicit CScriptTestEngine(bool isGeneric = false, bool isJit = false)
    {
        engine.SetGenericCalls(isGeneric);
        isReady = engine.Initialize(&log, true, isJit);
    }

    // Runs code that returns a string; "<failed>" when it did not finish.
    std::string Evaluate(const std::string& code)
    {
        char* text = nullptr;
        if (!engine.EvaluateToString(code.c_str(), text, &log))
            return "<failed>";
        std::string result(text);
        delete[] text;
        return result;
    }

    // Every message of the log, one per line, for failure reports.
    std::string Messages() const
    {
        std::string all;
        for (const auto& entry : log.GetEntries())
            all += std::to_string(entry.type) + " " + entry.message.c_str() + "\n";
        return all;
    }

    // True when a message of the type contains text.
    bool HasMessage(int32_t type, const std::string& text) const
    {
        for (const auto& entry : log.GetEntries())
        {
            if (entry.type == type && std::string(entry.message.c_str()).find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    CASEngine engine;
    CoreUtilities::CMemMessageLog log;
    bool isReady = false;
};

} // namespace Mirren::AngelScriptEngine::Testing
