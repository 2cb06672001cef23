/*
 * Builds the fake side of the contract suites, so the same tests run natively against the fakes.
 * Most Make functions return a new, independent fake. MakeWriterLock instead hands out one shared
 * mutex per name through a map that lives as long as the test program. The helpers that play
 * another program cast the platform interface back to its fake type and change the fake directly,
 * so they only work on objects made here. The INI backend is built over the FakeFiles it comes
 * with, so INI writes show up in that object's file reads.
 */
#include "contract/Backend.h"

#include "fakes/FakeClock.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakePathSecurity.h"
#include "fakes/FakeProfileFile.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeRegistryWatch.h"
#include "fakes/FakeWriterLock.h"

#include <map>

namespace zamber::contract {

std::unique_ptr<platform::Registry> MakeRegistry() { return std::make_unique<fakes::FakeRegistry>(); }
std::unique_ptr<platform::RegistryWatch> MakeRegistryWatch(platform::Registry& registry) {
    // The reference dynamic_cast throws std::bad_cast for any registry that MakeRegistry did not
    // make.
    return std::make_unique<fakes::FakeRegistryWatch>(dynamic_cast<fakes::FakeRegistry&>(registry));
}
bool OtherProgramSets(platform::Registry& registry, const std::string& keyBelowHkcu, const std::string& valueName,
                      const std::string& value) {
    // Natively another program's write is an ordinary write to the same fake, so the watch sees it
    // like any other.
    return registry.SetString(platform::RootKey::CurrentUser, keyBelowHkcu, valueName, value);
}
bool OtherProgramDeletes(platform::Registry& registry, const std::string& keyBelowHkcu) {
    return registry.DeleteKey(platform::RootKey::CurrentUser, keyBelowHkcu);
}
FileBackends MakeFileBackends() {
    auto files = std::make_unique<fakes::FakeFiles>("C:\\Zamber");
    // Each new FakeFiles must know the scratch folder, or appends into it would fail like appends
    // into a missing folder.
    files->AddFolder(ScratchFolder());
    // The profile reads and writes through *files; FileBackends declares files first, so the
    // profile is destroyed before the files it uses.
    auto profile = std::make_unique<fakes::FakeProfileFile>(*files);
    return {std::move(files), std::move(profile)};
}
bool MakeHardLink(platform::Files& files, const std::string& existing, const std::string& newName) {
    dynamic_cast<fakes::FakeFiles&>(files).MakeHardLink(existing, newName);
    // The fake link cannot fail here, so the result is always true.
    return true;
}
std::unique_ptr<platform::Clock> MakeClock() { return std::make_unique<fakes::FakeClock>(); }
std::unique_ptr<platform::PathSecurity> MakePathSecurity() { return std::make_unique<fakes::FakePathSecurity>(); }
bool MakeOpenToEveryone(platform::PathSecurity& security, const std::string& path, bool folder) {
    auto& fake = dynamic_cast<fakes::FakePathSecurity&>(security);
    // A single entry for Everyone, stored as it is for a file or for a folder.
    const std::vector<platform::AccessEntry> open = {{platform::Principal::Everyone, true, 0x1F01FF, false}};
    if (folder) {
        fake.PutFolder(path, open);
    } else {
        fake.PutFile(path, open);
    }
    return true;
}
std::unique_ptr<platform::WriterLock> MakeWriterLock(const std::string& name) {
    // Locks of one name share this mutex for the whole run, even after every lock made with that
    // name is gone.
    static std::map<std::string, std::shared_ptr<fakes::FakeWriterLock::Mutex>> mutexes;
    // The first use of a name inserts an empty pointer, which the next line fills.
    auto& mutex = mutexes[name];
    if (!mutex) mutex = std::make_shared<fakes::FakeWriterLock::Mutex>();
    return std::make_unique<fakes::FakeWriterLock>(mutex);
}
// Each fake starts empty, so fixed names cannot collide between runs.
std::string ScratchFolder() { return "C:\\Scratch"; }
std::string ScratchKey() { return "Software\\ZamberContract\\Run"; }

}  // namespace zamber::contract
