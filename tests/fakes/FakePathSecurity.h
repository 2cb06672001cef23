// Access control lists of files and folders kept by path (without letter
// case). Protect gives a folder and everything inside it the program
// folder's entries, as Windows' tree reset does.
#pragma once

#include <map>
#include <string>

#include "platform/PathSecurity.h"

namespace zamber::fakes {

class FakePathSecurity : public platform::PathSecurity {
public:
    std::optional<platform::SecurityView> Read(std::string_view path) override;
    std::uint32_t Protect(std::string_view path) override;
    std::vector<std::string> Contents(std::string_view folder) override;

    void Put(std::string_view path, platform::SecurityView view);
    void PutFolder(std::string_view path, std::vector<platform::AccessEntry> entries);
    void PutFile(std::string_view path, std::vector<platform::AccessEntry> entries);

    // The entries Protect gives.
    static std::vector<platform::AccessEntry> ProtectedEntries();

    // Protect of the path fails with the error code (a FAT drive, a share).
    void FailProtect(std::string_view path, std::uint32_t error);
    // Protect changes the path only when it is asked for it directly (wine's
    // tree reset reaches nothing).
    void NotReachedByTree(std::string_view path);
    // Protect of the path reports success and changes nothing.
    void IgnoreProtect(std::string_view path);
    long protects = 0;

private:
    struct Entry {
        std::string path;  // as given
        platform::SecurityView view;
    };
    void Apply(const std::string& key);
    std::map<std::string, Entry> objects_;
    std::map<std::string, std::uint32_t> protectErrors_;
    std::map<std::string, bool> notReachedByTree_;
    std::map<std::string, bool> ignoresProtect_;
};

}  // namespace zamber::fakes
