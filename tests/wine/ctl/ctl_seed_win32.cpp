// Stores sample tasks in the real registry the way the task editor does:
// through the task store's SaveTask. For the end-to-end test of
// zamberctl's export and import.
// Usage: ctl_seed FOLDER   (the program folder that holds marker.bat)
#include <windows.h>

#include <cstdio>
#include <string>

#include "fakes/FakeMessageSink.h"
#include "platform/Registry_win32.h"
#include "platform/Win32Util.h"
#include "store/TaskStore.h"

int wmain(int argc, wchar_t** argv) {
    using namespace zamber;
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
