// What element handlers ask of the skin parser during a parse: number attributes that may be
// formulas, state variants of files, expanded script text, recorded content and the context
// handed to another parser.
#include "Mirren/AppEngine/SkinParser.h"

#include "Mirren/AppEngine/DefineParser.h"
#include "Mirren/AppEngine/ParsedTemplate.h"
#include "Mirren/AppEngine/SkinParserState.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Core/NumberText.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/ConstantFormulaBuilder.h"
#include "Mirren/Math/PlainArithmetic.h"
#include "Mirren/System/Path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{

namespace
{

// StartRecording files the recorder's template under this id and StopRecording detaches it by the
// same id, so both must keep using the one constant.
constexpr const char* kRecordedContentId = "RecordedContent";

// Joins parts[first] up to but not including parts[end], so first == end gives an empty string,
// and a null part counts as empty text. With the parts "image", "_over", "_down", the range 0 to 2
// gives "image_over".
std::string Concatenate(const char* const* parts, int first, int end)
{
    std::string text;
    for (int i = first; i < end; ++i)
        text.append(parts[i] != nullptr ? parts[i] : "");
    return text;
}

} // namespace

// Writes value only when it returns true, so a caller's default survives a bad formula. An
// infinite or NaN result is refused on both paths.
bool CSkinParser::ReadFormula(const char* text, double& value)
{
    // Layouts write thousands of plain sums and products: reckoned from the text, they skip the
    // parse's recognizers, which cost far more.
    double plain = 0.0;
    if (Math::EvaluatePlainArithmetic(text, plain))
    {
        // Text the quick evaluator accepts is settled here: a result that is not finite fails at
        // once and is not handed to the full builder.
        if (!std::isfinite(plain))
            return false;
        value = plain;
        return true;
    }
    const std::unique_ptr<Math::IConstant> constant = Math::CConstantFormulaBuilder().Build(text);
    if (constant == nullptr)
        return false;
    const double result = constant->GetValue();
    if (!std::isfinite(result))
        return false;
    value = result;
    return true;
}

// Tries the text as a decimal integer, then as a formula cut to an integer, and logs an error with
// the line when both fail, leaving value as it was. A missing attribute is read like an empty one.
bool CSkinParser::GetIntAttribute(const Containers::IConstNamedAttributes& attributes,
                                  const char* name, int& value)
{
    const char* found = attributes.GetValue(name);
    const char* text = found != nullptr ? found : "";
    const char* end = nullptr;
    const long number = Core::ParseLongInCLocale(text, &end, 10);
    if (*end == 0)
    {
        // long can be wider than int, so a literal out of range is pinned to the nearest limit:
        // with a 64-bit long, 3000000000 becomes 2147483647. A formula with that result is refused
        // below instead.
        value = static_cast<int>(std::clamp<long>(number, INT32_MIN, INT32_MAX));
        return true;
    }
    double formulaValue = 0.0;
    if (ReadFormula(text, formulaValue))
    {
        // Cut toward zero, so 7.9 gives 7 and -7.9 gives -7. The range is tested before the cast
        // because converting a double that does not fit an int is undefined.
        const double truncated = std::trunc(formulaValue);
        if (truncated >= INT32_MIN && truncated <= INT32_MAX)
        {
            value = static_cast<int>(truncated);
            return true;
        }
    }
    Core::CCharString message;
    message.Format("Line %d:'%s' is an invalid formula.", GetCurrentLine(), text);
    Log(Core::kMessageTypeError, message.c_str());
    return false;
}

// A missing or empty attribute is a success that leaves value alone, so the caller sets its
// default beforehand.
bool CSkinParser::GetDoubleAttribute(const Containers::IConstNamedAttributes& attributes,
                                     const char* name, double& value)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr || *text == 0)
        return true;
    const char* end = nullptr;
    const double number = Core::ParseDoubleInCLocale(text, &end);
    if (*end == 0)
    {
        value = number;
        return true;
    }
    if (ReadFormula(text, value))
        return true;
    Core::CCharString message;
    message.Format("Line %d:'%s' is an invalid formula.", GetCurrentLine(), text);
    Log(Core::kMessageTypeError, message.c_str());
    return false;
}

// An explicit attribute for the state wins; otherwise the file name is derived from the plain
// attribute. With name "image" and both suffixes "_over", image_over is asked first, then
// image="a.png" gives a_over.png. The derived file is not checked for existence. The caller owns
// the returned array, which is null when neither attribute gives a path.
char* CSkinParser::GetStateFilePath(const Containers::IConstNamedAttributes& attributes,
                                    const char* name, const char* attributeSuffix,
                                    const char* fileSuffix) const
{
    const std::string suffixed = std::string(name) + (attributeSuffix ? attributeSuffix : "");
    char* path = GetAttributePath(attributes, suffixed.c_str());
    // A null fileSuffix switches the derivation off, so only the suffixed attribute counts.
    if (path != nullptr || fileSuffix == nullptr)
        return path;
    const std::unique_ptr<char[]> plain(GetAttributePath(attributes, name));
    if (plain == nullptr)
        return nullptr;
    Core::CCharString variant(plain.get());
    System::InsertBeforeExtension(variant, fileSuffix);
    return variant.Duplicate();
}

// Moves the split between attribute name and file suffix from right to left, so the most specific
// attribute wins. For "image", "_checked", "_over" it tries image_checked_over as it stands, then
// image_checked with "_over" put into the file name, then image with "_checked_over". At least one
// part stays in the attribute name.
char* CSkinParser::FindStateVariant(const Containers::IConstNamedAttributes& attributes,
                                    const char* const* parts, int count)
{
    for (int i = count; i >= 1; --i)
    {
        const std::unique_ptr<char[]> path(
            GetAttributePath(attributes, Concatenate(parts, 0, i).c_str()));
        if (path == nullptr)
            continue;
        Core::CCharString candidate(path.get());
        System::InsertBeforeExtension(candidate, Concatenate(parts, i, count).c_str());
        // A derived name is only a guess, so a file that does not exist sends the search on to the
        // next shorter attribute name.
        if (FileExistsCached(candidate.c_str()))
            return candidate.Duplicate();
    }
    return nullptr;
}

// The attribute with the full name is taken without looking for the file. After that, trailing
// parts are dropped one at a time, so a missing "_checked_over" falls back to "_checked" and
// finally to the plain file.
char* CSkinParser::FindStateFile(const Containers::IConstNamedAttributes& attributes,
                                 const char* const* parts, int partCount)
{
    char* path = GetAttributePath(attributes, Concatenate(parts, 0, partCount).c_str());
    for (int k = partCount; path == nullptr && k >= 1; --k)
        path = FindStateVariant(attributes, parts, k);
    return path;
}

// Drops leading suffix parts first and trailing name parts second. With names "image", "_over" and
// suffixes "_a", "_b" the variants run _over_a_b, _over_b, _a_b, _b after "image", so the last
// suffix part is never given up. Without suffix parts only the whole attribute name is tried.
char* CSkinParser::FindStateFileWithSuffixes(const Containers::IConstNamedAttributes& attributes,
                                             const char* const* nameParts, int namePartCount,
                                             const char* const* suffixParts, int suffixPartCount)
{
    const std::string whole =
        Concatenate(nameParts, 0, namePartCount) + Concatenate(suffixParts, 0, suffixPartCount);
    char* path = GetAttributePath(attributes, whole.c_str());
    std::vector<const char*> variantParts;
    for (int k = namePartCount; path == nullptr && k >= 1; --k)
    {
        for (int j = 0; path == nullptr && j < suffixPartCount; ++j)
        {
            variantParts.assign(nameParts, nameParts + k);
            variantParts.insert(variantParts.end(), suffixParts + j, suffixParts + suffixPartCount);
            path = FindStateVariant(attributes, variantParts.data(),
                                    static_cast<int>(variantParts.size()));
        }
    }
    return path;
}

// Template parameters are replaced before variables, so a parameter's value may itself name a
// variable. Null text gives null; otherwise the caller owns the result.
char* CSkinParser::ExpandSkinText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    CState& s = *state;
    Core::CCharString expanded(text);
    // Walks back to the last null separator, since only the instances behind it apply: in A, null,
    // B, C the expansion starts at B and A stays out of reach.
    auto first = s.activeInstances.end();
    while (first != s.activeInstances.begin() && *(first - 1) != nullptr)
        --first;
    for (auto it = first; it != s.activeInstances.end(); ++it)
    {
        const std::unique_ptr<char[]> replaced((*it)->ExpandParameters(expanded.c_str()));
        expanded.Assign(replaced.get());
    }
    (void)s.expansionBudget.Expand(s.context.variables, expanded);
    // Reported now: the script text belongs to the element being handled, not the next one.
    Core::CCharString refusal;
    // An exhausted budget goes to SpendBudget, while a single refused expansion is only reported.
    if (s.expansionBudget.TakeRefusal(refusal))
    {
        if (s.expansionBudget.IsExhausted())
            SpendBudget(refusal.c_str());
        else
            ReportRefusal(refusal.c_str());
    }
    return expanded.Duplicate();
}

// A call during a recording changes nothing, so the first caller's attributes and level stand.
// attributesCopy is kept as a bare pointer and handed back by StopRecording, so it must live until
// then.
void CSkinParser::StartRecording(const Containers::IConstNamedAttributes* attributesCopy)
{
    CState& s = *state;
    if (s.recorder != nullptr)
        return;
    s.recorder = std::make_unique<CTemplateParser>("", "", nullptr);
    Containers::CNamedAttributes id;
    id.SetValue("id", kRecordedContentId);
    (void)s.recorder->BeginTemplate(id);
    s.recordedAttributes = attributesCopy;
    s.recordingLevel = 0;
}

// Clears the out pointer first, so a caller without a running recording gets null for both
// results. The template is detached before the recorder is destroyed, because the recorder's map
// would otherwise still hold it.
IParsedTemplate*
CSkinParser::StopRecording(const Containers::IConstNamedAttributes** attributesCopy)
{
    CState& s = *state;
    if (attributesCopy != nullptr)
        *attributesCopy = nullptr;
    if (s.recorder == nullptr)
        return nullptr;
    (void)s.recorder->EndTemplate();
    // Also a recording that holds no element: a collection without content still has items.
    IParsedTemplate* const recorded =
        s.recorder->GetTemplatesMap().DetachTemplate(kRecordedContentId);
    if (attributesCopy != nullptr)
        *attributesCopy = s.recordedAttributes;
    s.recorder.reset();
    s.recordedAttributes = nullptr;
    s.recordingLevel = 0;
    return recorded;
}

// The result tells whether the budget lasted, not whether playing went well: what Play returns is
// dropped. Each playback also counts as one element.
bool CSkinParser::PlayRecordedContent(IParsedTemplate& content,
                                      const Containers::IConstNamedAttributes& parameters)
{
    CState& s = *state;
    if (s.isBudgetSpent || !CountElement())
        return false;
    std::unique_ptr<IParsedTemplateInstance> instance(content.CreateInstance(parameters, this));
    instance->SetExpansionBudget(&s.expansionBudget);
    // Behind a separator, as a template instance: the content sees its own parameters only.
    s.activeInstances.push_back(nullptr);
    s.activeInstances.push_back(instance.get());
    (void)instance->Play();
    // The active list does not own its entries, so the pointer must leave it before the instance
    // is destroyed at the end of this method.
    RemoveActiveInstance(instance.get());
    return !s.isBudgetSpent;
}

// Copies just the parts named in flags into a new context, which the caller owns. Parts left out
// stay as the constructor made them.
CSkinParserContext* CSkinParser::SaveContext(int flags) const
{
    const CSkinParserContext& live = state->context;
    auto saved = std::make_unique<CSkinParserContext>(nullptr);
    if ((flags & kSkinContextFiles) != 0)
    {
        saved->currentFile.Assign(live.currentFile);
        saved->baseDirectory.Assign(live.baseDirectory);
        // The confinement the files were read under goes with them.
        const Core::CCharString& root = !state->ownerIncludeRoot.IsEmpty() ? state->ownerIncludeRoot
                                        : !live.includeRoot.IsEmpty()      ? live.includeRoot
                                                                           : live.baseDirectory;
        // The owner's root goes before the live one, and the base directory stands in when both
        // are empty, so the saved root is empty only if all three are.
        saved->includeRoot.Assign(root);
    }
    if ((flags & kSkinContextVariables) != 0)
        saved->variables.CopyFrom(live.variables);
    if ((flags & kSkinContextTemplates) != 0)
        saved->templates->CopyTemplatesFrom(*live.templates);
    if ((flags & kSkinContextDefinitions) != 0)
        saved->definitions->MergeDefinitionsFrom(*live.definitions);
    return saved.release();
}

// Takes no flags: the three paths are assigned whatever SaveContext put in them, and variables,
// templates and definitions follow.
void CSkinParser::RestoreContext(const CSkinParserContext& context)
{
    CSkinParserContext& live = state->context;
    // Restoring the live context into itself would copy each container onto itself.
    if (&context == &live)
        return;
    live.currentFile.Assign(context.currentFile);
    live.baseDirectory.Assign(context.baseDirectory);
    live.includeRoot.Assign(context.includeRoot);
    live.variables.CopyFrom(context.variables);
    live.templates->CopyTemplatesFrom(*context.templates);
    live.definitions->MergeDefinitionsFrom(*context.definitions);
}

} // namespace Mirren::AppEngine
