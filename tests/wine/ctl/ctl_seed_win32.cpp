// Stores sample tasks in the real registry the way the task editor does:
// through the task store's SaveTask. For the end-to-end test of
// zamberctl's export and import.
// Usage: ctl_seed FOLDER   (the program folder that holds marker.bat)
//        ctl_seed --hold-lock FILE
//            another writer: takes the writers' lock, writes FILE, and
//            holds the lock until FILE.release exists (two minutes at most)
//        ctl_seed --volatile-base
//            makes the tasks' base key one kept in memory only, below which
//            Windows refuses every lasting task key (error 1021)
#include <windows.h>

#include <cstdio>
#include <string>

#include "fakes/FakeMessageSink.h"
#include "platform/Registry_win32.h"
#include "platform/Win32Util.h"
#include "platform/WriterLock_win32.h"
#include "store/StoreLock.h"
#include "store/TaskStore.h"

namespace {

int HoldLock(const std::wstring& file) {
    zamber::platform::Win32WriterLock lock(zamber::kStoreLockName);
    const zamber::platform::LockOutcome taken = lock.Take(10000);
    if (taken.result != zamber::platform::LockResult::Taken) {
        std::fprintf(stderr, "lock not taken (%u)\n", static_cast<unsigned>(taken.error));
        return 1;
    }
    {
        zamber::win32::UniqueFile marker(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!marker) return 1;
        DWORD written = 0;
        ::WriteFile(marker.get(), "held", 4, &written, nullptr);
    }
    const std::wstring release = file + L".release";
    for (int i = 0; i < 1200 && ::GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) ::Sleep(100);
    lock.Release();
    return 0;
}

int VolatileBase() {
    HKEY parent = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Tavrel", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                          nullptr, &parent, nullptr) != ERROR_SUCCESS) {
        return 1;
    }
    ::RegCloseKey(parent);
    HKEY base = nullptr;
    const LONG rc = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Tavrel\\Orvik", 0, nullptr, REG_OPTION_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &base, nullptr);
    if (rc != ERROR_SUCCESS) return 1;
    ::RegCloseKey(base);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    using namespace zamber;
    if (argc == 3 && std::wstring(argv[1]) == L"--hold-lock") return HoldLock(argv[2]);
    if (argc == 2 && std::wstring(argv[1]) == L"--volatile-base") return VolatileBase();
    if (argc != 2) {
        std::fprintf(stderr, "usage: ctl_seed FOLDER\n");
        return 2;
    }
    const std::string folder = win32::Narrow(argv[1]);
    platform::Win32Registry registry;
    fakes::FakeMessageSink messages;
    TaskStore store(registry, messages);

    TaskSettings a;
    a.enabled = true;
    a.path = folder + "\\marker.bat";
    a.parameters = "/x \"q\" \\\\server\\share";
    a.interval = "5M";
    a.delay = "1M";
    a.moreSettings = true;
    a.monday = a.wednesday = a.sunday = true;
    a.timeWindow = true;
    a.windowStart = dates::FromParts(1899, 12, 30, 8, 0, 0);
    a.windowEnd = dates::FromParts(1899, 12, 30, 17, 30, 15);
    store.SaveTask("Sicherung", a);

    // Switched off: a shutdown task must never run in the test's prefix.
    TaskSettings b;
    b.kind = TaskKind::Shutdown;
    b.moreSettings = true;
    b.friday = true;
    b.startTimeOnly = true;
    b.fixedStartTime = dates::FromParts(1899, 12, 30, 22, 15, 0);
    store.SaveTask("Abschalten", b);

    TaskSettings c;
    c.path = folder + "\\marker.bat";
    c.interval = "99W";
    store.SaveTask("Grüße", c);

    for (const std::string& m : messages.messages) std::fprintf(stderr, "%s\n", m.c_str());
    return messages.messages.empty() ? 0 : 1;
}
