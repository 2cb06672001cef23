// Helpers for the Win32 side only: small RAII owners and text conversion at
// the boundary. Included by *_win32.cpp files, never by portable code.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

namespace zamber::win32 {

// Owns a handle-like value; move-only. Close is called for every value that
// is not the invalid one.
template <typename T, T Invalid, typename Closer>
class UniqueOwner {
public:
    UniqueOwner() = default;
    explicit UniqueOwner(T v) : v_(v) {}
    ~UniqueOwner() { reset(); }
    UniqueOwner(const UniqueOwner&) = delete;
    UniqueOwner& operator=(const UniqueOwner&) = delete;
    UniqueOwner(UniqueOwner&& o) noexcept : v_(std::exchange(o.v_, Invalid)) {}
    UniqueOwner& operator=(UniqueOwner&& o) noexcept {
        if (this != &o) {
            reset();
            v_ = std::exchange(o.v_, Invalid);
        }
        return *this;
    }
    T get() const { return v_; }
    T* put() {
        reset();
        return &v_;
    }
    T release() { return std::exchange(v_, Invalid); }
    explicit operator bool() const { return v_ != Invalid; }
    void reset(T v = Invalid) {
        if (v_ != Invalid) Closer{}(v_);
        v_ = v;
    }

private:
    T v_ = Invalid;
};

struct HKeyCloser {
    void operator()(HKEY k) const { ::RegCloseKey(k); }
};
struct HandleCloser {
    void operator()(HANDLE h) const { ::CloseHandle(h); }
};
struct ScHandleCloser {
    void operator()(SC_HANDLE h) const { ::CloseServiceHandle(h); }
};

using UniqueHKey = UniqueOwner<HKEY, nullptr, HKeyCloser>;
using UniqueHandle = UniqueOwner<HANDLE, nullptr, HandleCloser>;
inline const HANDLE kInvalidFileHandle = INVALID_HANDLE_VALUE;
struct FileCloser {
    void operator()(HANDLE h) const {
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
};
using UniqueFile = UniqueOwner<HANDLE, nullptr, FileCloser>;
using UniqueScHandle = UniqueOwner<SC_HANDLE, nullptr, ScHandleCloser>;

// UTF-8 <-> UTF-16 (wchar_t) and the ANSI code page.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);
std::string ToAnsi(std::string_view utf8);
std::string FromAnsi(std::string_view ansi);

}  // namespace zamber::win32
