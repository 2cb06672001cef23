/*
 * Loads pictures that are built into the program as data resources and hands them out as bitmaps.
 * Get looks the key up in the cache and calls Load only on a miss. Load finds the resource under
 * the key in upper case and decodes its first frame with the Windows Imaging Component into a
 * top-down 32-bit DIB section with premultiplied alpha. A failed load is cached as an empty bitmap
 * too, so each key is loaded at most once. Draw alpha-blends such a bitmap into a rectangle.
 */
#include "manager/win32/Pictures_win32.h"

#include <wincodec.h>

#include <cctype>

#include "platform/Win32Util.h"

namespace zamber::manager::win32 {

using zamber::win32::ComPtr;
using zamber::win32::UniqueBitmap;

HBITMAP Pictures::Get(std::string_view key) {
    // The cache's std::less<> comparator lets the string_view be looked up without building a
    // std::string first.
    if (const auto it = cache_.find(key); it != cache_.end()) return it->second.get();
    return cache_.emplace(std::string(key), Load(key)).first->second.get();
}

// Returns {0, 0} for a null handle or one that GetObjectW cannot describe.
SIZE Pictures::SizeOf(HBITMAP bitmap) const {
    BITMAP bm{};
    if (bitmap == nullptr || ::GetObjectW(bitmap, sizeof bm, &bm) == 0) return {0, 0};
    return {bm.bmWidth, bm.bmHeight};
}

UniqueBitmap Pictures::Load(std::string_view key) {
    std::string name(key);
    // Goes through unsigned char so that bytes above 127 do not reach toupper as negative values;
    // the resource is looked up by this upper-case name.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::wstring wideName = zamber::win32::Widen(name);
    HRSRC resource = ::FindResourceW(instance_, wideName.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (resource == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(instance_, resource);
    const DWORD size = ::SizeofResource(instance_, resource);
    auto* bytes = static_cast<BYTE*>(::LockResource(loaded));
    if (bytes == nullptr || size == 0) return {};

    ComPtr<IWICImagingFactory> factory;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  factory.putVoid()))) {
        return {};
    }
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    // The calls run in order and stop at the first failure, which yields an empty bitmap; only
    // frame 0 of the image is decoded.
    if (FAILED(factory->CreateStream(stream.put())) || FAILED(stream->InitializeFromMemory(bytes, size)) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) || FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return {};
    }
    UINT width = 0;
    UINT height = 0;
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) return {};

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // A negative height makes row 0 the top row, the same order in which CopyPixels writes, so no
    // rows need flipping.
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) return {};
    // At 32 bits per pixel each row is already a multiple of four bytes: a width of 20 gives a
    // stride of 80 and a buffer of 80 * height bytes.
    const UINT stride = width * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) return {};
    return bitmap;
}

// Does nothing for a null or unreadable bitmap; the whole bitmap is stretched to the rectangle's
// size.
void Pictures::Draw(HDC dc, HBITMAP bitmap, const RECT& rect) {
    if (bitmap == nullptr) return;
    BITMAP bm{};
    if (::GetObjectW(bitmap, sizeof bm, &bm) == 0) return;
    const zamber::win32::UniqueMemoryDc memory(::CreateCompatibleDC(dc));
    const zamber::win32::Selection selected(memory.get(), bitmap);
    // AC_SRC_ALPHA uses the per-pixel alpha, which AlphaBlend expects premultiplied, as Load
    // produces it.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory.get(), 0, 0,
                 bm.bmWidth, bm.bmHeight, blend);
}

}  // namespace zamber::manager::win32
