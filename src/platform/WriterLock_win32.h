// The writers' lock as a named mutex (see WriterLock.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/Win32Util.h"
#include "platform/WriterLock.h"

namespace zamber::platform {

class Win32WriterLock : public WriterLock {
public:
    // name: "Global\..." (one mutex for all sessions of the machine).
    explicit Win32WriterLock(std::string_view name);

    LockOutcome Take(std::uint32_t timeoutMs) override;
    void Release() override;

private:
    // Makes or opens the mutex; Taken means it is there (not held).
    LockOutcome Open();

    std::wstring name_;
    win32::UniqueHandle mutex_;  // made or opened at the first take
};

}  // namespace zamber::platform
