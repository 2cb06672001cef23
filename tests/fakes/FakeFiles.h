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
    bool AppendLine(std::string_view path, std::string_view line) override;
    std::optional<std::uint64_t> FileSize(std::string_view path) override;
    bool RenameFile(std::string_view from, std::string_view to) override;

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

    long appends = 0;
    long renames = 0;  // attempts, failed ones included

private:
    std::string programFolder_;
    std::map<std::string, std::string> files_;
    std::map<std::string, bool> locked_;
    std::map<std::string, bool> held_;
    std::map<std::string, bool> folders_;
};

}  // namespace zamber::fakes
