// The program's pictures: PNG files built into the program as resources
// (named by their key in upper case), decoded once with the Windows Imaging
// Component into 32-bit bitmaps with premultiplied alpha.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <string_view>

#include "platform/Win32Util.h"

namespace zamber::manager::win32 {

class Pictures {
public:
    explicit Pictures(HINSTANCE instance) : instance_(instance) {}
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // nullptr when the program holds no such picture or it cannot be decoded.
    HBITMAP Get(std::string_view key);
    SIZE SizeOf(HBITMAP bitmap) const;

    // Draws the bitmap stretched over the rectangle, honouring its alpha.
    static void Draw(HDC dc, HBITMAP bitmap, const RECT& rect);

private:
    zamber::win32::UniqueBitmap Load(std::string_view key);

    HINSTANCE instance_;
    std::map<std::string, zamber::win32::UniqueBitmap, std::less<>> cache_;
};

}  // namespace zamber::manager::win32
