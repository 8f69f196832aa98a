// A message log that writes every message to a text file, one line each, and remembers which
// severities occurred, so that a loader can sum up its run afterwards.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/MessageLog.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace Mirren::CoreUtilities
{

// The file is opened (and emptied) at construction and closed at destruction. Without a file
// (no path, or a file that cannot be opened) the log still keeps the flags and the last message.
// The level of a message is not used. Not locked: used by one thread at a time.
class CFileMessageLog : public Core::IMessageLog
{
public:
    // filePath is UTF-8; null keeps no file.
    explicit CFileMessageLog(const char* filePath);
    CFileMessageLog(const CFileMessageLog&) = delete;
    CFileMessageLog& operator=(const CFileMessageLog&) = delete;
    ~CFileMessageLog() override = default;

    // Writes the message and a line feed; each line reaches the file at once, so that the log
    // survives a crash of the process.
    void Log(int32_t type, const char* message, uint32_t level) override;

    [[nodiscard]] bool HasFile() const noexcept { return file != nullptr; }
    [[nodiscard]] const char* GetPath() const noexcept { return path.c_str(); }
    [[nodiscard]] const char* GetLastMessage() const noexcept { return lastMessage.c_str(); }
    [[nodiscard]] bool HasMessages() const noexcept { return hasMessages; }
    // True once a message went into the file.
    [[nodiscard]] bool HasBeenWritten() const noexcept { return hasBeenWritten; }
    [[nodiscard]] bool HasError() const noexcept { return hasError; }
    [[nodiscard]] bool HasWarning() const noexcept { return hasWarning; }
    [[nodiscard]] bool HasInformation() const noexcept { return hasInformation; }

private:
    struct CFileCloser
    {
        void operator()(std::FILE* openFile) const noexcept { std::fclose(openFile); }
    };

    Core::CCharString lastMessage;
    Core::CCharString path;
    bool hasMessages = false;
    bool hasBeenWritten = false;
    std::unique_ptr<std::FILE, CFileCloser> file;
    bool hasError = false;
    bool hasWarning = false;
    bool hasInformation = false;
};

} // namespace Mirren::CoreUtilities
