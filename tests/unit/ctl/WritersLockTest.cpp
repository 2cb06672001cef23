// zamberctl and the other writers of the tasks: every command that writes
// holds the writers' lock from before it reads what it changes until it has
// written; one that does not get it writes nothing. A failed write names
// Windows' error, and only "access denied" is exit 3. Nothing ends in a crash.
#include <gtest/gtest.h>

#include "CtlFixture.h"
#include "ctl/RegFile.h"
#include "store/StoreLock.h"

namespace zamber::testing {
namespace {

class CtlWriters : public CtlTest {
protected:
    void SetUp() override {
        CtlTest::SetUp();
        SaveTask("Alt", NormalTask(kProgram, "1H"));
        RegistryPath::WriteValue(registry, kSettingsKeyPath, "SchedulerEnable", "True");
        const std::string body =
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Neu]\r\n\"Path\"=\"C:\\\\Tools\\\\run.exe\"\r\n"
            "\"Interval\"=\"5M\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings]\r\n\"Programs\"=\"Neu\"\r\n";
        host.files["C:\\Work\\neu.reg"] = ctl::RegFile::Encode(body);
    }
};

// Each command that writes, once: what it changes when it runs.
constexpr const char* kWritingCommands[] = {
    "add Neu --path C:\\Tools\\run.exe --interval 5M", "set Alt --interval 2H", "rename Alt Neu", "remove Alt",
    "import neu.reg", "switch off",
};

TEST_F(CtlWriters, EveryWritingCommandHoldsTheLockWhileItReadsAndWrites) {
    for (const char* command : kWritingCommands) {
        SCOPED_TRACE(command);
        // Held at every write, and already when the store's first value was read.
        bool unheldWrite = false;
        const int id = registry.Listen([&](platform::RootKey, std::string_view) {
            unheldWrite = unheldWrite || writerLock.Depth() == 0;
        });
        writerLock.waits.clear();
        fakes::FakeRegistry before = registry;
        ASSERT_EQ(Run(command), ctl::kDone) << host.err;
        registry.StopListening(id);
        EXPECT_FALSE(unheldWrite);
        ASSERT_FALSE(writerLock.waits.empty());
        EXPECT_EQ(writerLock.waits.front(), kStoreLockWaitMs);
        EXPECT_EQ(writerLock.Depth(), 0) << "given back at the end";
        registry = before;
    }
}

// Another program holds the lock for the whole wait: exit 1, the German
// message, nothing written. Readers do not wait for it.
TEST_F(CtlWriters, ALockHeldByAnotherWriterWritesNothing) {
    const auto editor = writerLock.Other();
    ASSERT_EQ(editor->Take(0).result, platform::LockResult::Taken);
    const RegistrySnapshot before = Snapshot(registry);
    const long writes = registry.writes;
    for (const char* command : kWritingCommands) {
        EXPECT_EQ(Run(command), ctl::kRefused) << command;
        EXPECT_NE(host.err.find("Die Tasks werden gerade von einem anderen Programm geändert"), std::string::npos)
            << command << ": " << host.err;
        EXPECT_NE(host.err.find("Es wurde nichts geändert."), std::string::npos) << host.err;
    }
    EXPECT_EQ(registry.writes, writes);
    EXPECT_EQ(Snapshot(registry), before);
    for (const char* command : {"list", "show Alt", "export", "switch"}) EXPECT_EQ(Run(command), ctl::kDone) << command;
    // Given back, or its holder gone without giving it back: the next command writes.
    editor->Release();
    EXPECT_EQ(Run("set Alt --interval 3H"), ctl::kDone) << host.err;
    auto crashed = writerLock.Other();
    ASSERT_EQ(crashed->Take(0).result, platform::LockResult::Taken);
    crashed.reset();
    EXPECT_EQ(Run("set Alt --interval 4H"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Alt", "Interval"), "4H");
}

// A user who may not open the lock is no administrator: exit 3, as a refused
// write; a lock that cannot be made names Windows' error.
TEST_F(CtlWriters, ALockThatCannotBeHadSaysWhy) {
    services.SetSystemMessage(1450, "Nicht genügend Systemressourcen.");
    const struct {
        platform::LockOutcome refusal;
        int exitCode;
        const char* said;
    } cases[] = {
        {{platform::LockResult::Denied, 5}, ctl::kAccessDenied, "Als Administrator ausführen"},
        {{platform::LockResult::Failed, 1450}, ctl::kRefused, "Fehler 1450: Nicht genügend Systemressourcen."},
    };
    const RegistrySnapshot before = Snapshot(registry);
    for (const auto& c : cases) {
        writerLock.refusal = c.refusal;
        EXPECT_EQ(Run("set Alt --interval 2H"), c.exitCode) << c.said;
        EXPECT_NE(host.err.find(c.said), std::string::npos) << host.err;
        EXPECT_EQ(Snapshot(registry), before);
    }
}

// Under the lock the command reads the store as it is then: a task another
// program added after zamberctl loaded the list stays listed.
TEST_F(CtlWriters, TheStoreIsReadAgainOnceTheLockIsHeld) {
    ctl::Session session(context);
    ASSERT_NE(session.Store().Find("Alt"), nullptr);
    SaveTask("Später", NormalTask());
    session.LockStore();
    EXPECT_NE(session.Store().Find("Später"), nullptr);
}

// Only "access denied" is exit 3 with the administrator's hint; any other
// failed write names Windows' text for its error and is exit 1.
TEST_F(CtlWriters, AFailedWriteNamesWindowsErrorAndOnlyAccessDeniedIsExit3) {
    services.SetSystemMessage(5, "Zugriff verweigert");
    services.SetSystemMessage(1021, "Es kann kein stabiler Unterschlüssel unter einem flüchtigen übergeordneten "
                                    "Schlüssel erstellt werden.\r\n");
    services.SetSystemMessage(1450, std::nullopt);
    const struct {
        std::uint32_t error;
        int exitCode;
        const char* said;
    } cases[] = {
        {5, ctl::kAccessDenied, "Als Administrator ausführen"},
        {1021, ctl::kRefused, "(Fehler 1021: Es kann kein stabiler Unterschlüssel unter einem flüchtigen "
                              "übergeordneten Schlüssel erstellt werden.)"},
        {1450, ctl::kRefused, "(Fehler 1450)"},
    };
    for (const auto& c : cases) {
        for (const char* command : kWritingCommands) {
            SCOPED_TRACE(std::string(command) + " " + std::to_string(c.error));
            fakes::FakeRegistry before = registry;
            registry.readOnly = true;
            registry.refusalError = c.error;
            EXPECT_EQ(Run(command), c.exitCode) << host.err;
            EXPECT_NE(host.err.find(c.said), std::string::npos) << host.err;
            EXPECT_NE(host.err.find("Es wurde nichts geändert."), std::string::npos) << host.err;
            if (c.error != 5) {
                EXPECT_EQ(host.err.find("Administrator"), std::string::npos) << host.err;
            }
            registry = before;
        }
    }
}

// An import file far larger than any list of tasks is not read.
TEST_F(CtlWriters, AnImportFileOverTheLimitIsRefused) {
    const std::map<std::string, std::uint64_t> sizes = {{text::FoldCase("neu.reg"), 64ull * 1024 * 1024 + 1},
                                                        {text::FoldCase("klein.reg"), 64ull * 1024 * 1024}};
    host.sizes = &sizes;
    host.files["C:\\Work\\klein.reg"] = host.files["C:\\Work\\neu.reg"];
    const RegistrySnapshot before = Snapshot(registry);
    EXPECT_EQ(Run("import neu.reg"), ctl::kRefused);
    EXPECT_NE(host.err.find("zu groß"), std::string::npos) << host.err;
    EXPECT_NE(host.err.find("Es wurde nichts geändert."), std::string::npos) << host.err;
    EXPECT_EQ(Snapshot(registry), before);
    EXPECT_EQ(Run("import klein.reg"), ctl::kDone) << host.err;
}

// An exception nobody expected (here: the store's registry throws) is a
// German message and exit 1.
class ThrowingRegistry : public fakes::FakeRegistry {
public:
    std::optional<std::string> QueryString(platform::RootKey root, std::string_view subKey,
                                           std::string_view valueName) override {
        if (what == 1) throw std::bad_alloc();
        if (what == 2) throw std::runtime_error("kaputt");
        if (what == 3) throw 42;
        return fakes::FakeRegistry::QueryString(root, subKey, valueName);
    }
    int what = 0;
};

TEST_F(CtlWriters, AnUnexpectedExceptionIsAMessageAndExit1) {
    ThrowingRegistry throwing;
    ctl::CtlContext throwingContext{throwing, profile, files, clock, services, host, pathSecurity, &writerLock};
    const struct {
        int what;
        const char* said;
    } cases[] = {{1, "Nicht genug Arbeitsspeicher"}, {2, "Unerwarteter Fehler: kaputt"}, {3, "Unerwarteter Fehler."}};
    for (const auto& c : cases) {
        throwing.what = c.what;
        host.err.clear();
        EXPECT_EQ(ctl::Run({"list"}, throwingContext), ctl::kRefused) << c.said;
        EXPECT_NE(host.err.find(c.said), std::string::npos) << host.err;
        EXPECT_NE(host.err.find("abgebrochen"), std::string::npos) << host.err;
    }
}

// A task whose value cannot be read is changed only by a command that gives
// that value anew: "set" of another value would write the default in its
// place ("Service" for a place meant as the user's session).
TEST_F(CtlWriters, AValueThatCannotBeReadIsOnlyReplacedWhenGiven) {
    RegistryPath::WriteValue(registry, std::string(kBaseKeyPath) + "\\Alt", "RunIn", "Benutzer");
    const struct {
        const char* command;
        int exitCode;
        const char* runIn;  // stored afterwards
    } cases[] = {
        {"set Alt --interval 2H", ctl::kRefused, "Benutzer"},
        {"rename Alt Neu", ctl::kRefused, "Benutzer"},
        {"set Alt --interval 2H --run-in user", ctl::kDone, "User"},
        {"set Alt --value RunIn=Service", ctl::kDone, "Service"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        fakes::FakeRegistry before = registry;
        EXPECT_EQ(Run(c.command), c.exitCode) << host.err;
        EXPECT_EQ(Stored("Alt", "RunIn"), c.runIn);
        if (c.exitCode == ctl::kRefused) {
            EXPECT_NE(host.err.find("Der Wert RunIn des Tasks \"Alt\" enthält \"Benutzer\""), std::string::npos)
                << host.err;
            EXPECT_NE(host.err.find("zamberctl set \"Alt\" --run-in"), std::string::npos) << host.err;
            EXPECT_EQ(Stored("Alt", "Interval"), "1H");
        }
        registry = before;
    }
}

// The help says what the exit codes mean.
TEST_F(CtlWriters, TheHelpTellsTheExitCodes) {
    ASSERT_EQ(Run("help"), ctl::kDone);
    EXPECT_NE(host.out.find("ein anderes Programm ändert gerade die Tasks"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("die Meldung nennt den Fehler von Windows"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("3  Zugriff verweigert"), std::string::npos) << host.out;
    ASSERT_EQ(Run("help rename"), ctl::kDone);
    EXPECT_NE(host.out.find("behält seinen Platz in der Liste"), std::string::npos) << host.out;
}

}  // namespace
}  // namespace zamber::testing
