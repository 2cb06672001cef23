// The service's files as its scheduling pass sees them: the log is never
// written or renamed through a link (a reparse point or a hard link, which the
// Files seam refuses), and such a refusal is written to the event log once
// for each path, not at every line, until that path takes a write again.
// Everything else passes through unchanged.
#pragma once

#include <set>
#include <string>

#include "platform/Files.h"
#include "platform/MessageSink.h"

namespace zamber::service {

class LogLinkGuard : public platform::Files {
public:
    LogLinkGuard(platform::Files& files, platform::MessageSink& events) : files_(files), events_(events) {}

    std::string ProgramFolder() override { return files_.ProgramFolder(); }
    bool FileExists(std::string_view path) override { return files_.FileExists(path); }
    bool RemoveFile(std::string_view path) override { return files_.RemoveFile(path); }
    std::optional<std::string> ReadAllText(std::string_view path) override { return files_.ReadAllText(path); }
    bool AppendLine(std::string_view path, std::string_view line) override;
    std::optional<platform::FileStamp> Stamp(std::string_view path) override { return files_.Stamp(path); }
    std::optional<std::uint64_t> FileSize(std::string_view path) override { return files_.FileSize(path); }
    bool RenameFile(std::string_view from, std::string_view to) override;
    bool IsLink(std::string_view path) override { return files_.IsLink(path); }
    bool ReplaceFileText(std::string_view path, std::string_view text) override;

    // The event log's text for a refused write (rename false) or rename.
    static std::string RefusedText(std::string_view path, bool rename);

private:
    // True when the path is a link; the first time also tells the event log.
    bool Refuse(std::string_view path, bool rename);
    void Accepted(std::string_view path);

    platform::Files& files_;
    platform::MessageSink& events_;
    std::set<std::string> reported_;  // folded paths
};

}  // namespace zamber::service
