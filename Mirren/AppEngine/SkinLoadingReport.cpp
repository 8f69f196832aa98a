// The skin loading report: its box text, the box and the report file.
#include "Mirren/AppEngine/SkinLoadingReport.h"

#include "Mirren/Core/MessageLog.h"
#include "Mirren/CoreUtilities/FileMessageLog.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Platform/MessageBox.h"

#include <cstring>

namespace Mirren::AppEngine
{
namespace
{

// Turns the messages gathered during a skin load into one message box or a report file. The log's
// error and warning counts, with the caller's show settings, select one case: errors first, then
// shown warnings, then information. ShowSkinLoadingReport goes through TakeSkinLoadingReport,
// which may add the success message, and ComposeSkinLoadingReport, which builds the text from the
// log. WriteSkinLoadingReport makes the same choice itself but filters less and has no listing
// limit.
constexpr int32_t kReportError = 0;
constexpr int32_t kReportWarning = 1;
constexpr int32_t kReportInformation = 2;

// The file name of the skin path, or fallback when it gives none.
[[nodiscard]] Core::CCharString GetReportSubject(const char* skinPath, const char* fallback)
{
    // A null path is treated as empty. "skins/main.xml" gives "main.xml", while a path ending in a
    // separator, such as "skins/", leaves nothing and gives the fallback.
    const char* name = skinPath != nullptr ? skinPath : "";
    for (const char* at = name; *at != 0; ++at)
    {
        if (*at == '/' || *at == '\\')
            name = at + 1;
    }
    return Core::CCharString(*name != 0 ? name : fallback);
}

[[nodiscard]] Core::CCharString MakeHeading(const char* kind, const Core::CCharString& subject)
{
    Core::CCharString heading("There were ");
    heading.Append(kind);
    heading.Append(" while loading ");
    heading.Append(subject);
    heading.Append(":");
    return heading;
}

// Appends the messages that words names a word for (null: not listed), within the limit.
void AppendListing(const CoreUtilities::CMemMessageLog& log, const char* const words[3],
                   Core::CCharString& text)
{
    const auto& entries = log.GetEntries();
    int listed = 0;
    for (const auto& entry : entries)
    {
        // Tested before the filter below, so any entry after the hundredth listed one brings the
        // closing note, even one that would not be listed. A log of exactly 100 listed messages
        // ends without it.
        if (listed == kSkinReportListingLimit)
        {
            text.Append("\nToo many messages emitted, stopping now.");
            return;
        }
        // The type is used as an index into words, so the range test must come first. Skipped
        // entries do not count towards the limit.
        if (entry.type < kReportError || entry.type > kReportInformation ||
            words[entry.type] == nullptr)
            continue;
        text.Append("\n- ");
        text.Append(words[entry.type]);
        text.Append(entry.message);
        ++listed;
    }
}

// The box, the success message and the report file all ask this question here, so that they agree
// on whether warnings decide the case.
[[nodiscard]] bool HasShownWarnings(const CoreUtilities::CMemMessageLog& log, bool showWarnings)
{
    return showWarnings && log.GetCount(kReportWarning) > 0;
}

} // namespace

CSkinLoadingReportBox ComposeSkinLoadingReport(const CoreUtilities::CMemMessageLog& log,
                                               bool showWarnings, bool showInfo,
                                               const char* skinPath)
{
    const Core::CCharString subject = GetReportSubject(skinPath, "the skin");
    CSkinLoadingReportBox box;
    if (log.GetCount(kReportError) > 0)
    {
        // The position in the array is the message type. A null word hides that type, so warnings
        // appear among the errors only when they were asked for.
        const char* const words[3] = {"error: ", showWarnings ? "warning: " : nullptr,
                                      showInfo ? "info: " : nullptr};
        box.kind = CSkinLoadingReportBox::kError;
        box.caption = "TAVML Loading Error";
        box.text = MakeHeading("errors", subject);
        AppendListing(log, words, box.text);
    }
    else if (HasShownWarnings(log, showWarnings))
    {
        const char* const words[3] = {nullptr, "warning: ", showInfo ? "info: " : nullptr};
        box.kind = CSkinLoadingReportBox::kWarning;
        box.caption = "TAVML Warning";
        box.text = MakeHeading("warnings", subject);
        AppendListing(log, words, box.text);
    }
    else if (showInfo)
    {
        // The empty word differs from null: information messages are listed, but with no word in
        // front.
        const char* const words[3] = {nullptr, nullptr, ""};
        box.kind = CSkinLoadingReportBox::kInformation;
        box.caption = "TAVML Info";
        box.text = "Information logged while loading ";
        box.text.Append(subject);
        box.text.Append(":");
        AppendListing(log, words, box.text);
    }
    return box;
}

CSkinLoadingReportBox TakeSkinLoadingReport(CoreUtilities::CMemMessageLog& log, bool showWarnings,
                                            bool showInfo, const char* skinPath)
{
    // The reverse of the first two cases in ComposeSkinLoadingReport, so the message never joins
    // an error or warning box. A log with two warnings and showWarnings false still gets it. Each
    // such call adds the message again.
    if (log.GetCount(kReportError) == 0 && !HasShownWarnings(log, showWarnings))
        log.Log(kReportInformation, kSkinLoadingSuccessful, 0);
    return ComposeSkinLoadingReport(log, showWarnings, showInfo, skinPath);
}

std::uint32_t GetSkinLoadingReportFlags(const CSkinLoadingReportBox& box)
{
    switch (box.kind)
    {
    case CSkinLoadingReportBox::kError:
        return Platform::Mb::IconError;
    case CSkinLoadingReportBox::kWarning:
        return Platform::Mb::IconWarning;
    case CSkinLoadingReportBox::kInformation:
        return Platform::Mb::IconInformation;
    case CSkinLoadingReportBox::kNone:
        break;
    }
    // Reached for kNone, which has no icon.
    return 0;
}

void ShowSkinLoadingReport(CoreUtilities::CMemMessageLog& log, Platform::WindowHandle parentWindow,
                           bool showWarnings, bool showInfo, const char* skinPath)
{
    // Taken before the kind is tested, so the success message enters the log even when no box is
    // shown.
    const CSkinLoadingReportBox box = TakeSkinLoadingReport(log, showWarnings, showInfo, skinPath);
    if (box.kind != CSkinLoadingReportBox::kNone)
        (void)Platform::MessageBox(parentWindow, box.text.c_str(), box.caption,
                                   GetSkinLoadingReportFlags(box));
}

void WriteSkinLoadingReport(CoreUtilities::CMemMessageLog& log, const char* reportFilePath,
                            bool showWarnings, bool showInfo, const char* skinPath)
{
    CoreUtilities::CFileMessageLog file(reportFilePath);
    // Copies the chosen types in log order, so errors and warnings stay mixed as they were logged.
    // The log is captured by reference, and a message added to it before the call is written too.
    const auto writeEvery = [&log, &file](bool errors, bool warnings, bool information)
    {
        for (const auto& entry : log.GetEntries())
        {
            if ((entry.type == kReportError && errors) ||
                (entry.type == kReportWarning && warnings) ||
                (entry.type == kReportInformation && information))
                file.Log(entry.type, entry.message.c_str(), 0);
        }
    };
    if (log.GetCount(kReportError) > 0)
    {
        file.Log(kReportError,
                 MakeHeading("errors", GetReportSubject(skinPath, "the TAVML file")).c_str(), 0);
        // Once there are errors, warnings and information are written whatever the two show
        // settings say, unlike in the box.
        writeEvery(true, true, true);
    }
    else if (HasShownWarnings(log, showWarnings))
    {
        file.Log(kReportWarning,
                 MakeHeading("warnings", GetReportSubject(skinPath, "the skin")).c_str(), 0);
        // Information goes to the file here even when showInfo is false.
        writeEvery(false, true, true);
    }
    else
    {
        // Added before the copying, so that with showInfo the success message reaches the file as
        // well. Without showInfo it stays in the log only.
        log.Log(kReportInformation, kSkinLoadingSuccessful, 0);
        if (showInfo)
            writeEvery(false, false, true);
    }
}

} // namespace Mirren::AppEngine
