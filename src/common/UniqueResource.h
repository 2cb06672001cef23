// UniqueResource: owns one handle-like value (a Windows handle, a GDI object,
// a COM pointer) and frees it exactly once. Move-only.
//
// What "holds nothing" means differs between kinds of handle: most use null,
// file handles use INVALID_HANDLE_VALUE (and CreateFile returns it on failure).
// A traits type names it, with the call that frees a value:
//
//     struct Traits {
//         using Type = ...;
//         static Type Empty();          // the value that holds nothing
//         static void Close(Type value);  // frees a value that is not Empty()
//     };
#pragma once

#include <utility>

namespace zamber {

template <typename Traits>
class UniqueResource {
public:
    using Type = typename Traits::Type;

    UniqueResource() = default;
    explicit UniqueResource(Type value) : value_(value) {}
    ~UniqueResource() { reset(); }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    Type get() const { return value_; }
    // True when it holds a value (not the empty one).
    explicit operator bool() const { return value_ != Traits::Empty(); }
    // Frees what it holds and gives the place to a function that writes a new value.
    Type* put() {
        reset();
        return &value_;
    }
    // Hands the value over without freeing it.
    Type release() { return std::exchange(value_, Traits::Empty()); }
    // Frees what it holds, then holds the given value.
    void reset(Type value = Traits::Empty()) {
        const Type old = std::exchange(value_, value);
        if (old != Traits::Empty()) Traits::Close(old);
    }

private:
    Type value_ = Traits::Empty();
};

}  // namespace zamber
