// Registries of zamberctl's own, between the commands and the real one.
//
// StagingRegistry holds keys and values in memory, with the registry's
// rules for names (no letter case). export and import run the store's own
// code on it (a task store saving or loading tasks there), so that a
// task leaves and enters a .reg file exactly as the store writes and reads
// it, and nothing reaches the real registry before every task is checked.
//
// WriteGuard passes everything to the real registry and watches the writes
// of a command: once armed, the first write that fails (Windows refuses
// writes to HKEY_LOCAL_MACHINE to a user who is no administrator) makes it
// refuse every later write, so a refused command changes nothing or, at
// worst, stops at its first step, and the command can say why.
#pragma once

#include <map>
#include <string>

#include "platform/Registry.h"

namespace zamber::ctl {

class StagingRegistry : public platform::Registry {
public:
    std::optional<std::string> QueryString(platform::RootKey root, std::string_view subKey,
                                           std::string_view valueName) override;
    bool SetString(platform::RootKey root, std::string_view subKey, std::string_view valueName,
                   std::string_view value) override;
    bool DeleteKey(platform::RootKey root, std::string_view subKey) override;
    bool KeyExists(platform::RootKey root, std::string_view subKey) override;
    // No task store here watches the registry: nothing to tell.
    std::optional<std::vector<platform::SubKeyStamp>> SubKeyStamps(platform::RootKey, std::string_view) override {
        return std::nullopt;
    }
    std::uint64_t StampTime() override { return 0; }

private:
    static std::string KeyOf(platform::RootKey root, std::string_view subKey);
    // By folded "root|path"; each key's values by folded name. Keys above a
    // written one exist too, as in the registry.
    std::map<std::string, std::map<std::string, std::string>> keys_;
};

class WriteGuard : public platform::Registry {
public:
    explicit WriteGuard(platform::Registry& inner) : inner_(inner) {}

    std::optional<std::string> QueryString(platform::RootKey root, std::string_view subKey,
                                           std::string_view valueName) override {
        return inner_.QueryString(root, subKey, valueName);
    }
    bool SetString(platform::RootKey root, std::string_view subKey, std::string_view valueName,
                   std::string_view value) override;
    // Deleting a key that is not there counts as done.
    bool DeleteKey(platform::RootKey root, std::string_view subKey) override;
    bool KeyExists(platform::RootKey root, std::string_view subKey) override {
        return inner_.KeyExists(root, subKey);
    }
    std::optional<std::vector<platform::SubKeyStamp>> SubKeyStamps(platform::RootKey root,
                                                                   std::string_view subKey) override {
        return inner_.SubKeyStamps(root, subKey);
    }
    std::uint64_t StampTime() override { return inner_.StampTime(); }
    std::uint32_t LastWriteError() const override { return inner_.LastWriteError(); }

    // From now on a failed write is noted and stops all later ones. Before,
    // writes pass unwatched (loading a task writes its flags back in their
    // canonical form, which a user may not be allowed to do).
    void Arm() { armed_ = true; }
    bool Failed() const { return failed_; }
    // The Windows error of the write that failed first; 0 when unknown.
    std::uint32_t FailureError() const { return failureError_; }
    // A watched write went through.
    bool WroteSomething() const { return wrote_; }

private:
    bool Note(bool ok);

    platform::Registry& inner_;
    bool armed_ = false;
    bool failed_ = false;
    bool wrote_ = false;
    std::uint32_t failureError_ = 0;
};

}  // namespace zamber::ctl
