// The summary of a skin load for the user: the messages the parser, the model factory and the UI
// builder logged, shown in a message box or written to a report file. Errors are always
// reported; warnings and information messages when asked for; a load with nothing to report adds
// "Skin loading successful" to the log.
#pragma once

#include "Mirren/Core/CharString.h"

#include <cstdint>

namespace Platform
{
enum class WindowHandle : std::uint64_t;
} // namespace Platform

namespace Mirren::CoreUtilities
{
class CMemMessageLog;
} // namespace Mirren::CoreUtilities

namespace Mirren::AppEngine
{

// The information message the report adds to a log without errors or shown warnings.
inline constexpr const char* kSkinLoadingSuccessful = "Skin loading successful";
// The most messages a box lists.
inline constexpr int kSkinReportListingLimit = 100;

// What the box of a log shows.
struct CSkinLoadingReportBox
{
    enum EKind : int
    {
        kNone = 0,
        kError = 1,
        kWarning = 2,
        kInformation = 3,
    };
    EKind kind = kNone;
    // "TAVML Loading Error", "TAVML Warning" or "TAVML Info"; empty for kNone.
    const char* caption = "";
    Core::CCharString text;
};

// The box of the log as it stands: with errors, the errors and the shown warnings and
// information; else with warnings shown, the warnings and the shown information; else, when
// information is shown, the information messages; else nothing. Each listed message is a line
// "- " + severity word + text (no word in the information box), at most
// kSkinReportListingLimit of them, followed by "Too many messages emitted, stopping now." when the
// log holds more after the last one listed. The subject is the file name of skinPath (after its
// last "/" or "\"), or "the skin". Changes nothing.
[[nodiscard]] CSkinLoadingReportBox
ComposeSkinLoadingReport(const CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInfo,
                         const char* skinPath);

// Adds kSkinLoadingSuccessful to a log without errors and without shown warnings, then answers
// the box of ComposeSkinLoadingReport.
[[nodiscard]] CSkinLoadingReportBox TakeSkinLoadingReport(CoreUtilities::CMemMessageLog& log,
                                                          bool showWarnings, bool showInfo,
                                                          const char* skinPath);

// The message box flags of the box: its icon; 0 for kNone.
[[nodiscard]] std::uint32_t GetSkinLoadingReportFlags(const CSkinLoadingReportBox& box);

// Shows the box of TakeSkinLoadingReport, modal, over parentWindow (may be none), unless it is
// empty. On the GUI thread. A load inside a call that must not wait for a person posts its box
// instead (CSkinLoadingReportQueue).
void ShowSkinLoadingReport(CoreUtilities::CMemMessageLog& log, Platform::WindowHandle parentWindow,
                           bool showWarnings, bool showInfo, const char* skinPath);

// Replaces the report file with: a log with errors, the heading "There were errors while loading
// <subject>:" ("the TAVML file" without a name) and every message; else with warnings shown, the
// warnings' heading and every warning and information message; else (after adding
// kSkinLoadingSuccessful to the log) every information message when showInfo. One message a
// line, without severity word, without limit. A file that cannot be opened gets nothing.
void WriteSkinLoadingReport(CoreUtilities::CMemMessageLog& log, const char* reportFilePath,
                            bool showWarnings, bool showInfo, const char* skinPath);

} // namespace Mirren::AppEngine
