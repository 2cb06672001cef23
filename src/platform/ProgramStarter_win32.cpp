/*
 * Starts programs through CreateProcessW or CreateProcessAsUserW and, for followed runs, tells
 * when every process of a run has ended. Each followed run gets a Run entry in runs_, keyed by a
 * number from nextRun_. Its end arrives on the single completion port port_, either as the job's
 * active-process-zero message or as kWaitedProcessEnded messages posted by thread-pool waits.
 * TakeEndedRuns drains that port without blocking and removes each finished run, while EndRun,
 * RunProcesses and LetGo look a run up by its number. Close must run for a run before its Run is
 * destroyed, because the waits point at its WaitedProcess objects.
 */
#include "platform/ProgramStarter_win32.h"

#include <algorithm>
#include <vector>

#include "platform/UserSession_win32.h"
#include "platform/Win32Util.h"

namespace zamber::platform {

namespace {
// One port with concurrency 1 serves every followed run; a null result leaves port_ null, and
// Start then starts programs without following them.
HANDLE NewPort() { return ::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1); }
}  // namespace

// sessions_ can bind to *own_ because own_ is declared, and so built, before sessions_.
Win32ProgramStarter::Win32ProgramStarter()
    : own_(std::make_unique<Win32UserSession>()), sessions_(*own_), port_(NewPort()) {}

// The given session object is not owned and must outlive this starter.
Win32ProgramStarter::Win32ProgramStarter(UserSession& sessions) : sessions_(sessions), port_(NewPort()) {}

Win32ProgramStarter::~Win32ProgramStarter() {
    // The runs go on; only our handles and waits go.
    for (auto& [run, r] : runs_) Close(*r);
    runs_.clear();
    if (port_ != nullptr) ::CloseHandle(port_);
}

StartResult Win32ProgramStarter::Start(const StartRequest& request) {
    // An empty command line gives the default result: processId 0 and error 0.
    if (request.commandLine.empty()) return {};
    // CreateProcessW may write into the command line, so it gets its own copy.
    std::wstring line = win32::Widen(request.commandLine);
    // Wine would start the program with a longer line than Windows takes, so
    // it is refused here as Windows does.
    if (line.size() >= kMaxCommandLineUnits) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        // Here error stays 0; the reason is left only in the thread's last error.
        return {};
    }
    std::vector<wchar_t> buffer(line.begin(), line.end());
    // The terminator is needed because buffer.data() is passed as a C string.
    buffer.push_back(L'\0');

    // Whose program it is: nobody's token for the service, the console
    // user's for the user's session (PlanStart decides).
    const StartPlan plan = PlanStart(request.runIn, sessions_);
    // NoUser is reported apart from other failures, with error left 0.
    if (plan.as == StartPlan::As::NoUser) return {0, true};
    // When the plan does not start, the result is empty and carries no error number.
    if (!plan.Starts()) return {};
    // desktop is kept in a local because si.lpDesktop points into its buffer during the create
    // call.
    std::wstring desktop = plan.userDesktop ? kUserDesktop : L"";
    const HANDLE token = plan.logon ? static_cast<HANDLE>(plan.logon->Token()) : nullptr;
    // The environment comes from the logon when there is one; when it is non-null, the flags below
    // mark it as a Unicode block.
    void* const environment = plan.logon ? plan.logon->Environment() : nullptr;

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    // Only style 1 shows the window; any other value, for example 2, gives SW_HIDE.
    si.wShowWindow = static_cast<WORD>(request.windowStyle == 1 ? SW_SHOWNORMAL : SW_HIDE);
    si.lpDesktop = desktop.empty() ? nullptr : desktop.data();
    // A followed run starts suspended, so that it is in its job before it can start another process.
    const bool follow = request.follow && port_ != nullptr;
    const DWORD flags = (environment != nullptr ? CREATE_UNICODE_ENVIRONMENT : 0) | (follow ? CREATE_SUSPENDED : 0);
    PROCESS_INFORMATION pi{};
    // With a token the program runs as that user with the logon's environment; without one,
    // CreateProcessW gets no environment block and no token.
    const BOOL started =
        token != nullptr ? ::CreateProcessAsUserW(token, nullptr, buffer.data(), nullptr, nullptr, FALSE, flags,
                                                  environment, nullptr, &si, &pi)
                         : ::CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                                            &si, &pi);
    // On failure only error is set, and processId stays 0.
    if (!started) {
        StartResult refused;
        refused.error = ::GetLastError();
        return refused;
    }
    // Both handles close when Start returns, so Follow keeps what it needs through duplicates.
    win32::UniqueHandle process(pi.hProcess);
    win32::UniqueHandle thread(pi.hThread);
    StartResult result{pi.dwProcessId, false, 0, 0};
    if (follow) {
        // Run numbers count up from 1 and are not handed out twice by this object, so 0 can mean
        // "not followed".
        result.run = nextRun_++;
        Follow(result.run, process.get(), thread.get(), pi.dwProcessId);
    }
    return result;
}

std::string Win32ProgramStarter::CommandInterpreter() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        // The call returns the length without the null when the value fits, and otherwise the size
        // needed with the null. So n < size means success: a 300-unit value first returns 301, and
        // the buffer grows to 301.
        const DWORD n = ::GetEnvironmentVariableW(L"ComSpec", buf.data(), static_cast<DWORD>(buf.size()));
        // 0 means ComSpec is not set, so the loop falls back to the system folder.
        if (n == 0) break;
        if (n < buf.size()) return win32::Narrow(std::wstring_view(buf.data(), n));
        buf.resize(n);
    }
    // No ComSpec: the command interpreter of the system folder.
    const UINT n = ::GetSystemDirectoryW(buf.data(), static_cast<UINT>(buf.size()));
    // 0 is failure, and n at least the buffer size means the path did not fit; either way "" is
    // returned rather than a cut path.
    if (n == 0 || n >= buf.size()) return {};
    return win32::Narrow(std::wstring_view(buf.data(), n)) + "\\cmd.exe";
}


// ---- followed runs ----

namespace {

// The port's message of a waited process that ended: its own key, apart from the jobs' messages.
constexpr DWORD kWaitedProcessEnded = 0x5A42;

// A process followed by a thread-pool wait.
struct WaitedProcess {
    // Copied from port_, so the callback can post without the starter.
    HANDLE port = nullptr;
    std::uint64_t run = 0;
    // The handle the wait is registered on; it must stay open until the wait is unregistered.
    win32::UniqueHandle process;
    std::uint32_t processId = 0;
    // The thread-pool wait; Close unregisters it and sets it back to null.
    HANDLE wait = nullptr;
};

// Runs on a thread-pool thread once the process is signalled, and only posts a message, which
// leaves all run bookkeeping to TakeEndedRuns on the caller's thread. The run number travels as
// the completion key, and the process id in the overlapped slot, which TakeEndedRuns does not
// read.
void CALLBACK ProcessEnded(void* context, BOOLEAN) {
    auto* w = static_cast<WaitedProcess*>(context);
    ::PostQueuedCompletionStatus(w->port, kWaitedProcessEnded, static_cast<ULONG_PTR>(w->run),
                                 reinterpret_cast<LPOVERLAPPED>(static_cast<ULONG_PTR>(w->processId)));
}

// Gives 0 when the times cannot be read, and FollowProcesses then treats the process as no part of
// the run.
std::uint64_t CreationTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

// Returns null when duplication fails; a null result put into program leaves the run's exit code
// unknown.
HANDLE Duplicate(HANDLE handle) {
    HANDLE copy = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    return copy;
}

}  // namespace

// Per-run state: a run is followed either by its job or by waits, never by both.
struct Win32ProgramStarter::Run {
    win32::UniqueHandle job;      // none: followed by waits
    win32::UniqueHandle program;  // the process started (its exit code); none when it had ended before
    // The id that RunProcesses moves to the front of its list.
    std::uint32_t programId = 0;
    std::vector<std::unique_ptr<WaitedProcess>> waited;
    // Waits whose end message has not yet been taken; the run ends when this count falls to 0.
    std::size_t waitsOpen = 0;
};

// On failure w is destroyed, which also closes the handle that was passed in, and false is
// returned.
bool Win32ProgramStarter::Wait(std::uint64_t run, Run& r, void* process, std::uint32_t processId) {
    auto w = std::make_unique<WaitedProcess>();
    w->port = port_;
    w->run = run;
    w->processId = processId;
    w->process.reset(process);
    if (!::RegisterWaitForSingleObject(&w->wait, w->process.get(), &ProcessEnded, w.get(), INFINITE,
                                       WT_EXECUTEONLYONCE)) {
        return false;
    }
    // Pushed only after registration succeeded; the unique_ptr keeps the object's address fixed,
    // as the callback context needs, even when the vector grows.
    r.waited.push_back(std::move(w));
    ++r.waitsOpen;
    return true;
}

void Win32ProgramStarter::Follow(std::uint64_t run, void* process, void* thread, std::uint32_t processId) {
    auto r = std::make_unique<Run>();
    r->programId = processId;
    Run& ref = *r;
    runs_[run] = std::move(r);
    // The run's own copy for reading the exit code, since Start closes its handle on return.
    ref.program.reset(Duplicate(process));
    win32::UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
    bool inJob = false;
    if (job) {
        JOBOBJECT_ASSOCIATE_COMPLETION_PORT link{};
        // The run number is the completion key, so every job message names its run.
        link.CompletionKey = reinterpret_cast<void*>(static_cast<ULONG_PTR>(run));
        link.CompletionPort = port_;
        // && stops at the first failure, and a job whose port link failed is not used.
        inJob = ::SetInformationJobObject(job.get(), JobObjectAssociateCompletionPortInformation, &link,
                                          sizeof link) &&
                ::AssignProcessToJobObject(job.get(), process);
    }
    if (inJob) {
        ref.job = std::move(job);
    } else {
        // If the job cannot be set up, it closes here and only the program itself is waited for;
        // its children are not followed.
        if (HANDLE waited = Duplicate(process)) Wait(run, ref, waited, processId);
    }
    ::ResumeThread(thread);
}

std::vector<RunEnd> Win32ProgramStarter::TakeEndedRuns() {
    std::vector<RunEnd> ended;
    // With no followed run there is nothing to read, and the port is not touched.
    if (runs_.empty()) return ended;
    for (;;) {
        DWORD message = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED overlapped = nullptr;
        // Zero timeout: returns false at once when the queue is empty, which ends the loop.
        if (!::GetQueuedCompletionStatus(port_, &message, &key, &overlapped, 0)) break;
        const auto found = runs_.find(static_cast<std::uint64_t>(key));
        if (found == runs_.end()) continue;  // a run let go meanwhile
        Run& r = *found->second;
        bool over = false;
        if (message == kWaitedProcessEnded) {
            // The guard keeps an extra message from wrapping waitsOpen below zero; with 3 waits,
            // the third message brings it to 0 and ends the run.
            over = r.waitsOpen > 0 && --r.waitsOpen == 0;
        } else if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
            // Other job messages, such as for new or exited processes, leave the run open.
            over = true;
        }
        if (!over) continue;
        RunEnd end{found->first, std::nullopt};
        DWORD code = 0;
        // No program handle, or a code that reads STILL_ACTIVE, gives no exit code.
        if (r.program && ::GetExitCodeProcess(r.program.get(), &code) && code != STILL_ACTIVE) end.exitCode = code;
        // Close comes before erase, so the waits are unregistered while their WaitedProcess
        // objects still exist.
        Close(r);
        runs_.erase(found);
        ended.push_back(end);
    }
    return ended;
}

bool Win32ProgramStarter::EndRun(std::uint64_t run, std::uint32_t exitCode) {
    const auto found = runs_.find(run);
    if (found == runs_.end()) return false;
    Run& r = *found->second;
    // A job run ends all its processes at once, and the job's zero-process message then reports
    // the end.
    if (r.job) return ::TerminateJobObject(r.job.get(), exitCode) != FALSE;
    bool ended = true;
    // Without a job, each waited process that still runs is terminated and ended ones are skipped;
    // the result is false if any termination failed.
    for (const auto& w : r.waited) {
        DWORD code = 0;
        if (::GetExitCodeProcess(w->process.get(), &code) && code != STILL_ACTIVE) continue;
        // && ended comes after the call, so every process is still tried after a failure.
        ended = ::TerminateProcess(w->process.get(), exitCode) != FALSE && ended;
    }
    return ended;
}

std::vector<std::uint32_t> Win32ProgramStarter::RunProcesses(std::uint64_t run) {
    std::vector<std::uint32_t> ids;
    const auto found = runs_.find(run);
    if (found == runs_.end()) return ids;
    Run& r = *found->second;
    // Without a job only the waited processes are known, in the order they were followed.
    if (!r.job) {
        for (const auto& w : r.waited) {
            DWORD code = 0;
            if (::GetExitCodeProcess(w->process.get(), &code) && code == STILL_ACTIVE) ids.push_back(w->processId);
        }
        return ids;
    }
    // The program first, then the others in the job's order.
    std::vector<ULONG_PTR> buffer(2 + 256);
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
    list->NumberOfAssignedProcesses = 256;
    if (::QueryInformationJobObject(r.job.get(), JobObjectBasicProcessIdList, list,
                                    static_cast<DWORD>(buffer.size() * sizeof(ULONG_PTR)), nullptr) ||
        ::GetLastError() == ERROR_MORE_DATA) {
        for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
            ids.push_back(static_cast<std::uint32_t>(list->ProcessIdList[i]));
        }
    }
    const auto program = std::find(ids.begin(), ids.end(), r.programId);
    // rotate moves the program to the front and keeps the others in order: ids 7, 3, 9 with
    // program 3 become 3, 7, 9.
    if (program != ids.end()) std::rotate(ids.begin(), program, program + 1);
    return ids;
}

std::uint64_t Win32ProgramStarter::FollowProcesses(std::span<const std::uint32_t> processIds,
                                                   std::uint64_t createdBefore) {
    // The number is taken, but nextRun_ advances only when the run is kept.
    const std::uint64_t run = nextRun_;
    auto r = std::make_unique<Run>();
    Run& ref = *r;
    runs_[run] = std::move(r);
    for (std::size_t i = 0; i < processIds.size(); ++i) {
        // Rights for the wait, for the creation time and exit code, and for EndRun's termination.
        HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE,
                                       processIds[i]);
        // An id with no process, or with no access, is skipped.
        if (process == nullptr) continue;
        const std::uint64_t created = CreationTime(process);
        DWORD code = 0;
        // A process made after the record only has a reused id; one that ended is no part of the run.
        if (created == 0 || created >= createdBefore || !::GetExitCodeProcess(process, &code) ||
            code != STILL_ACTIVE) {
            ::CloseHandle(process);
            continue;
        }
        // Only the first id can be the program; when it fails the checks, program stays empty and
        // the run's end gives no exit code.
        if (i == 0) {
            ref.program.reset(Duplicate(process));
            ref.programId = processIds[i];
        }
        // Wait takes over this handle; program holds its own duplicate.
        Wait(run, ref, process, processIds[i]);
    }
    // No process qualified, or no wait could be registered: the entry is removed and 0 is
    // returned.
    if (ref.waitsOpen == 0) {
        Close(ref);
        runs_.erase(run);
        return 0;
    }
    ++nextRun_;
    return run;
}

void Win32ProgramStarter::Close(Run& r) {
    // Every wait is gone before its context goes (INVALID_HANDLE_VALUE: waits for a running callback).
    for (const auto& w : r.waited) {
        if (w->wait != nullptr) ::UnregisterWaitEx(w->wait, INVALID_HANDLE_VALUE);
        w->wait = nullptr;
    }
    r.waited.clear();
    r.job.reset();  // closing the job ends nothing: it has no kill-on-close limit
    r.program.reset();
}

void Win32ProgramStarter::LetGo(std::uint64_t run) {
    const auto found = runs_.find(run);
    if (found == runs_.end()) return;
    // Messages already queued for this run are dropped later by TakeEndedRuns, since the number is
    // gone from runs_.
    Close(*found->second);
    runs_.erase(found);
}

}  // namespace zamber::platform
