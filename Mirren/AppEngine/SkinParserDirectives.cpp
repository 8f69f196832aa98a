// The skin parser's directives that set variables, include a file once, declare and remove
// element definitions and repeat content, with the variables every parse starts with.
#include "Mirren/AppEngine/SkinParser.h"

#include "Mirren/AppEngine/DefineParser.h"
#include "Mirren/AppEngine/SkinParserState.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Core/NumberText.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/ConstantFormulaBuilder.h"
#include "Mirren/Math/PlainArithmetic.h"
#include "Mirren/System/SpecialFolders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace Mirren::AppEngine
{

namespace
{

// OnRepeat records a REPEAT body under this id and OnRepeatEnd detaches it by the same one, so
// both must use this constant.
constexpr const char* kRepeatTemplateId = "RepeatTemplate";

#if defined(__x86_64__)
constexpr const char* kProcessorArchitecture = "x64";
#elif defined(__aarch64__)
constexpr const char* kProcessorArchitecture = "arm64";
#else
constexpr const char* kProcessorArchitecture = "x86";
#endif

// The text of a formula variable: an integer value in the int range in decimal, anything else
// (NaN and infinities included) as "%.20g" writes it.
Core::CCharString FormulaValueText(double value)
{
    Core::CCharString text;
    // The range test has to come before the cast, because converting a double outside the int
    // range is undefined. 6.0 becomes "6"; 2.5 has a fraction and 3000000000.0 is whole but too
    // large, so both go to FormatDoubleFull.
    if (std::isfinite(value) && value >= INT32_MIN && value <= INT32_MAX &&
        value == std::trunc(value))
        text.Format("%d", static_cast<int>(value));
    else
        (void)Core::FormatDoubleFull(value, text);
    return text;
}

// The items of a ';'-separated list, empty ones included: "a;;b" has three.
std::vector<std::string> SplitIndexList(const char* list)
{
    // Cuts at each ';' and at the terminating zero: "a;" gives "a" and an empty item, and an empty
    // text gives one empty item. The list must not be null.
    std::vector<std::string> items;
    const char* from = list;
    for (const char* at = list;; ++at)
    {
        if (*at == ';' || *at == 0)
        {
            items.emplace_back(from, at);
            if (*at == 0)
                break;
            from = at + 1;
        }
    }
    return items;
}

} // namespace

void CSkinParser::SetBuiltInVariables()
{
    SetVariable("_SYSTEM_TYPE_", "Linux");
    SetVariable("_PROCESSOR_ARCHITECTURE_", kProcessorArchitecture);
    const struct
    {
        const char* name;
        int (*query)(char**);
    } folders[] = {
        {"_PROGRAM_FILES_PATH_", System::GetProgramFilesFolderPath},
        {"_PROGRAM_FILES_PATH_X86_", System::GetProgramFilesX86FolderPath},
        {"_PROGRAM_FILES_PATH_X64_", System::GetProgramFilesX64FolderPath},
        {"_USER_DOCUMENTS_PATH_", System::GetDocumentsFolderPath},
    };
    for (const auto& folder : folders)
    {
        // The result code is ignored: what counts is whether path was filled. A path left null
        // still defines its variable, as an empty text.
        char* path = nullptr;
        (void)folder.query(&path);
        const std::unique_ptr<char[]> owned(path);
        SetVariable(folder.name, path != nullptr ? path : "");
    }
}

bool CSkinParser::OnIncludeOnce(const Containers::IConstNamedAttributes& attributes)
{
    const std::unique_ptr<char[]> path(GetAttributePath(attributes, "file"));
    const char* file = path != nullptr ? path.get() : "";
    // The path enters the set before the file is read, so a file that includes itself through this
    // directive is passed over instead of recursing, and one that failed is not tried again. A
    // repeated path counts as success.
    if (!state->includedOnce.insert(file).second)
        return true;
    return IncludeAttributeFile(attributes, file);
}

// Declares nothing itself: it marks the parser as inside the block and notes the depth where the
// block began, while Declare does the recording.
bool CSkinParser::OnDefine(const Containers::IConstNamedAttributes&)
{
    state->isInDefine = true;
    state->defineNesting = state->nesting;
    return true;
}

bool CSkinParser::OnDefineEnd()
{
    state->isInDefine = false;
    return true;
}

bool CSkinParser::OnUndefine(const Containers::IConstNamedAttributes&)
{
    state->isInUndefine = true;
    state->undefineNesting = state->nesting;
    return true;
}

bool CSkinParser::OnUndefineEnd()
{
    state->isInUndefine = false;
    return true;
}

bool CSkinParser::Declare(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    CState& s = *state;
    if (Core::FindText(s.startHandlers, name) != s.startHandlers.end())
    {
        Core::CCharString message(name);
        message.Append(": you cannot redefine reserved elements. Please choose another name for "
                       "your definition");
        Log(Core::kMessageTypeError, message.c_str());
        return false;
    }
    // Variables are expanded at declaration, on a copy, so the definition keeps the values they
    // have now and not those at its later use. If the expansion fails, nothing is declared.
    Containers::CNamedAttributes expanded(attributes);
    if (!s.expansionBudget.ExpandAll(s.context.variables, expanded))
    {
        (void)TakeExpansionRefusal();
        return false;
    }
    s.context.definitions->OnDefinitionElement(name, expanded);
    return true;
}

// Replaces name by the type it is defined on, applying each definition's attributes on the way,
// until a name without a definition is reached. With A defined on B and B on IMAGE, name goes from
// A to B to IMAGE and the third lookup ends the loop. On false, name and attributes may already be
// partly rewritten.
bool CSkinParser::ResolveDefinitions(Core::CCharString& name,
                                     Containers::INamedAttributes& attributes)
{
    const CDefineParser& definitions = *state->context.definitions;
    for (int chain = 0;; ++chain)
    {
        const char* base = definitions.GetBaseType(name.c_str());
        if (base == nullptr)
            return true;
        // Tested only once a further base is known, so a chain of exactly kMaxDefinitionChain
        // steps still resolves and the next step is refused. A cycle such as A on B on A never
        // runs out of bases and ends here at the latest.
        if (chain == kMaxDefinitionChain)
        {
            Core::CCharString message;
            message.Format("'%s' is defined through more than %d definitions (a cycle?): it is "
                           "skipped with its content",
                           name.c_str(), kMaxDefinitionChain);
            Refuse(message.c_str());
            return false;
        }
        (void)definitions.ApplyDefinition(name.c_str(), attributes);
        name.Assign(base);
        if (!CheckRoot(name.c_str(), attributes))
            return false;
    }
}

// Takes the value from the first of script, formula and value that is present. Each failure
// returns before SetVariable, so a failed directive stores nothing.
bool CSkinParser::OnVariable(const Containers::IConstNamedAttributes& attributes)
{
    CState& s = *state;
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == 0)
    {
        Log(Core::kMessageTypeError, "mandatory id for VARIABLE attribute empty or missing");
        return false;
    }
    if (s.context.variables.GetValue(id) != nullptr && !attributes.IsTrue("override"))
    {
        Core::CCharString message(id);
        message.Append(" variable already in use. New definition will overwrite previous one.");
        Log(Core::kMessageTypeWarning, message.c_str());
    }
    const char* script = attributes.GetValue("script");
    if (script != nullptr)
    {
        if (s.scriptEngine == nullptr)
        {
            Core::CCharString message;
            message.Format("variable '%s': no script engine to run its script", id);
            ReportRefusal(message.c_str());
            return false;
        }
        char* text = nullptr;
        if (!s.scriptEngine->EvaluateToString(script, text, log))
            return false;
        const std::unique_ptr<char[]> result(text);
        const char* value = result != nullptr ? result.get() : "";
        if (static_cast<int64_t>(std::strlen(value)) > CExpansionBudget::kMaxValueBytes)
        {
            Core::CCharString message;
            message.Format("variable '%s': a script value of more than %lld bytes is refused",
                           id, static_cast<long long>(CExpansionBudget::kMaxValueBytes));
            ReportRefusal(message.c_str());
            return false;
        }
        SetVariable(id, value);
        return true;
    }
    const char* formula = attributes.GetValue("formula");
    double plain = 0.0;
    // Plain arithmetic is tried first; a formula it cannot evaluate falls through to the formula
    // builder, and only when that fails too is it reported as invalid.
    if (formula != nullptr && Math::EvaluatePlainArithmetic(formula, plain))
    {
        SetVariable(id, FormulaValueText(plain).c_str());
        return true;
    }
    if (formula != nullptr)
    {
        const std::unique_ptr<Math::IConstant> constant =
            Math::CConstantFormulaBuilder().Build(formula);
        if (constant == nullptr)
        {
            Core::CCharString message;
            message.Format("%s:'%s' is an invalid formula.", id, formula);
            Log(Core::kMessageTypeError, message.c_str());
            return false;
        }
        SetVariable(id, FormulaValueText(constant->GetValue()).c_str());
        return true;
    }
    SetVariable(id, attributes.GetValue("value"));
    return true;
}

bool CSkinParser::OnLocalVariable(const Containers::IConstNamedAttributes& attributes)
{
    CState& s = *state;
    const char* id = attributes.GetValue("id");
    // Must be asked before OnVariable, which may create the variable. One that existed already is
    // not recorded as local: it takes the new value but keeps the lifetime it had.
    const bool existed = id != nullptr && s.context.variables.GetValue(id) != nullptr;
    const bool isSet = OnVariable(attributes);
    if (!existed && id != nullptr && *id != 0)
        s.localVariables.push_back({s.nesting - 1, Core::CCharString(id)});
    return isSet;
}

// Removes the variables recorded deeper than nesting: a call with 2 drops records of depth 3 and
// keeps those of depth 2. It stops at the first record that is not deeper, which relies on the
// list growing in order of depth.
void CSkinParser::DropLocalVariables(int nesting)
{
    CState& s = *state;
    while (!s.localVariables.empty() && s.localVariables.back().nesting > nesting)
    {
        s.context.variables.RemoveValue(s.localVariables.back().name.c_str());
        s.localVariables.pop_back();
    }
}

// Only starts recording the body; playing waits for OnRepeatEnd. An unreadable count or start is
// taken as 0 and makes the result false, yet the recording still begins.
bool CSkinParser::OnRepeat(const Containers::IConstNamedAttributes& attributes)
{
    CState& s = *state;
    bool isRead = true;
    int count = 0;
    int start = 0;
    if (!GetIntAttribute(attributes, "count", count))
    {
        count = 0;
        isRead = false;
    }
    if (!GetIntAttribute(attributes, "start", start))
    {
        start = 0;
        isRead = false;
    }
    const char* indexList = attributes.GetValue("index_list");
    if (indexList != nullptr && attributes.GetValue("count") != nullptr)
        Log(Core::kMessageTypeWarning, "REPEAT: index_list attribute overrides count attribute");
    // The last index is start + count - 1, tested by subtraction because the sum itself could
    // overflow. With start 2147483646 a count of 2 passes, ending on 2147483647, and a count of 3
    // is refused.
    if (indexList == nullptr && count > 0 && start > INT32_MAX - (count - 1))
    {
        Core::CCharString message;
        message.Format("REPEAT from %d %d times would pass the largest index %d: it is skipped "
                       "with its content",
                       start, count, INT32_MAX);
        Refuse(message.c_str());
        return false;
    }
    const char* indexName = attributes.GetValue("index_name");
    s.repeat.count = count;
    s.repeat.start = start;
    s.repeat.hasIndexList = indexList != nullptr && *indexList != 0;
    s.repeat.indexList.Assign(indexList != nullptr ? indexList : "");
    s.repeat.indexName.Assign(indexName != nullptr ? indexName : "index");
    s.repeat.isRecording = true;
    s.repeatRecorder.Reset();
    Containers::CNamedAttributes id;
    id.SetValue("id", kRepeatTemplateId);
    (void)s.repeatRecorder.BeginTemplate(id);
    return isRead;
}

bool CSkinParser::OnRepeatEnd()
{
    CState& s = *state;
    if (!s.repeat.isRecording)
        return true;
    (void)s.repeatRecorder.EndTemplate();
    const std::unique_ptr<IParsedTemplate> body(
        s.repeatRecorder.GetTemplatesMap().DetachTemplate(kRepeatTemplateId));
    // The settings are copied and the shared state cleared before playing, because the body plays
    // through this parser and a REPEAT inside it needs both. The body was detached above, so
    // resetting the recorder does not destroy it.
    const CState::CRepeat repeat = s.repeat;
    s.repeat = CState::CRepeat();
    s.repeatRecorder.Reset();
    if (body == nullptr)
        return true;
    const std::string indexName(repeat.indexName.c_str());
    const std::string sequenceName = indexName + "_seq_number";
    if (repeat.hasIndexList)
    {
        const std::vector<std::string> items = SplitIndexList(repeat.indexList.c_str());
        for (size_t i = 0; i < items.size() && !s.isBudgetSpent; ++i)
            PlayRepeat(*body, indexName.c_str(), items[i].c_str(), sequenceName.c_str(),
                       static_cast<int>(i));
        return true;
    }
    // With start 5 and count 3 the index runs 5, 6, 7 while the sequence number runs 0, 1, 2; a
    // count of 0 or less plays nothing. A spent budget ends the loop early.
    for (int n = 0; n < repeat.count && !s.isBudgetSpent; ++n)
        PlayRepeat(*body, indexName.c_str(), std::to_string(repeat.start + n).c_str(),
                   sequenceName.c_str(), n);
    return true;
}

void CSkinParser::PlayRepeat(IParsedTemplate& body, const char* indexName, const char* index,
                             const char* sequenceName, int sequence)
{
    CState& s = *state;
    // An iteration counts as an element, so that a huge count over an empty body ends too.
    if (!CountElement())
        return;
    Containers::CNamedAttributes parameters;
    parameters.SetValue(indexName, index);
    parameters.SetValue(sequenceName, std::to_string(sequence).c_str());
    std::unique_ptr<IParsedTemplateInstance> instance(body.CreateInstance(parameters, this));
    // The iterations draw on the parser's own expansion budget, so many small expansions add up
    // against one limit.
    instance->SetExpansionBudget(&s.expansionBudget);
    // Without separator: the parameters of the instance holding the REPEAT stay visible.
    s.activeInstances.push_back(instance.get());
    (void)instance->Play();
    // Looks for this instance from the top of the stack instead of just popping, in case playing
    // left the stack changed. The stack holds plain pointers, so the entry must go before the
    // instance is destroyed at the end of this method.
    const auto found = std::find(s.activeInstances.rbegin(), s.activeInstances.rend(),
                                 instance.get());
    if (found != s.activeInstances.rend())
        s.activeInstances.erase(std::next(found).base());
    // Ends the local variables the body set, so that the next iteration does not find them as
    // existing ones.
    DropLocalVariables(s.nesting - 1);
}

} // namespace Mirren::AppEngine
