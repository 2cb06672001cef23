// Small Win32 helpers for the engine's wine tests.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zamber::winetest {

// A fresh folder under %TEMP% (no blanks in its own path), removed with
// everything in it when the object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "\\" + rel; }

private:
    std::string path_;
};

bool MakeFolder(const std::string& path);
bool WriteBytes(const std::string& path, const std::string& bytes);
std::optional<std::string> ReadBytes(const std::string& path);
bool CopyTo(const std::string& from, const std::string& to);
// The folder of the running test program.
std::string OwnFolder();
// Polls until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);
// Runs a command line hidden and waits; the exit code, or -1.
int RunAndWait(const std::string& commandLine, int timeoutMs = 60000);
void SetEnv(const std::string& name, const std::optional<std::string>& value);
std::optional<std::string> GetEnv(const std::string& name);
// Bytes of a UTF-8 text in the ANSI code page.
std::string Ansi(const std::string& utf8);

}  // namespace zamber::winetest
