// In-memory files keyed by path (without letter case), with a program folder.
#pragma once

#include <map>
#include <string>

#include "platform/Files.h"

namespace zamber::fakes {

class FakeFiles : public platform::Files {
public:
    explicit FakeFiles(std::string programFolder = "C:\\Zamber");

    std::string ProgramFolder() override { return programFolder_; }
    bool FileExists(std::string_view path) override;
    bool RemoveFile(std::string_view path) override;
    std::optional<std::string> ReadAllText(std::string_view path) override;
    // Refuses a link, as the platform's does.
    bool AppendLine(std::string_view path, std::string_view line) override;
    // Every write gives the file a later last-write time than any before it,
    // unless the write time is held.
    std::optional<platform::FileStamp> Stamp(std::string_view path) override;
    std::optional<std::uint64_t> FileSize(std::string_view path) override;
    // Refuses when either path is a link.
    bool RenameFile(std::string_view from, std::string_view to) override;
    bool IsLink(std::string_view path) override;
    // Refuses a link; otherwise WriteAll.
    bool ReplaceFileText(std::string_view path, std::string_view text) override;

    void Put(std::string_view path, std::string_view content);
    // Replaces the whole file, as the platform's INI writer does; honours locks and folders.
    bool WriteAll(std::string_view path, std::string_view content);
    // Files can only be created in folders that exist; the program folder does.
    void AddFolder(std::string_view path);
    // Paths for which every operation fails, as a locked or read-only file would.
    void Lock(std::string_view path);
    void Unlock(std::string_view path);
    // Paths another program holds open for reading and writing without
    // allowing deletion: appends and reads work, renaming and removing fail.
    void HoldOpen(std::string_view path);
    void Release(std::string_view path);
    // A second name for an existing file (a hard link): both names are links
    // from now on and hold the same content. Unlink removes the second name.
    void MakeHardLink(std::string_view existing, std::string_view newName);
    void Unlink(std::string_view name);

    // Writes from now on get the same last-write time, as on a file system
    // whose time resolution is coarser than the time between them.
    void HoldWriteTime() { heldWriteTime_ = NextWriteTime(); }
    void ReleaseWriteTime() { heldWriteTime_.reset(); }
    // When set, Stamp cannot tell anything.
    bool stampsFail = false;

    long appends = 0;
    long stamps = 0;
    long renames = 0;  // attempts, failed ones included

private:
    struct File {
        std::string content;
        std::uint64_t lastWrite = 0;
    };
    static std::uint64_t NextWriteTime();
    void Touch(File& file) const { file.lastWrite = heldWriteTime_ ? *heldWriteTime_ : NextWriteTime(); }

    std::string programFolder_;
    std::map<std::string, File> files_;
    std::optional<std::uint64_t> heldWriteTime_;
    std::map<std::string, bool> locked_;
    std::map<std::string, bool> held_;
    std::map<std::string, bool> folders_;
    std::map<std::string, std::string> links_;  // a name of a hard link -> the other name
};

}  // namespace zamber::fakes
