// What a contract suite runs against: the fakes natively, the Win32
// implementations under wine.
#pragma once

#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/PathSecurity.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"
#include "platform/RegistryWatch.h"
#include "platform/WriterLock.h"

namespace zamber::contract {

std::unique_ptr<platform::Registry> MakeRegistry();
// The change notification over a registry that MakeRegistry gave.
std::unique_ptr<platform::RegistryWatch> MakeRegistryWatch(platform::Registry& registry);
// Changes made by another program: natively the test writes the fake
// itself; under wine, wine's reg.exe makes them. False when that failed.
bool OtherProgramSets(platform::Registry& registry, const std::string& keyBelowHkcu, const std::string& valueName,
                      const std::string& value);
bool OtherProgramDeletes(platform::Registry& registry, const std::string& keyBelowHkcu);
// Files and INI access over the same file system.
struct FileBackends {
    std::unique_ptr<platform::Files> files;
    std::unique_ptr<platform::ProfileFile> profile;
};
FileBackends MakeFileBackends();
// Gives an existing file a second name (a hard link), as another program
// would; true when that worked.
bool MakeHardLink(platform::Files& files, const std::string& existing, const std::string& newName);
std::unique_ptr<platform::Clock> MakeClock();
// Access control lists over the file system ScratchFolder lies in.
std::unique_ptr<platform::PathSecurity> MakePathSecurity();
// Makes a folder, or a file with a line of text, that everyone may change
// (as on a drive's root or a FAT stick); true when that worked.
bool MakeOpenToEveryone(platform::PathSecurity& security, const std::string& path, bool folder);
// The writers' lock under a name of the test's own; locks made with the same
// name are one lock, as named mutexes are.
std::unique_ptr<platform::WriterLock> MakeWriterLock(const std::string& name);
// An existing, writable folder for files the tests create (without a trailing separator).
std::string ScratchFolder();
// A key below HKEY_CURRENT_USER that no other test run uses.
std::string ScratchKey();

}  // namespace zamber::contract
