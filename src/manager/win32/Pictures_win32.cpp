#include "manager/win32/Pictures_win32.h"

#include <wincodec.h>

#include <cctype>

#include "platform/Win32Util.h"

namespace zamber::manager::win32 {

namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_ != nullptr) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T** put() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

}  // namespace

Pictures::~Pictures() {
    for (auto& [key, bitmap] : cache_) {
        if (bitmap != nullptr) ::DeleteObject(bitmap);
    }
}

HBITMAP Pictures::Get(std::string_view key) {
    if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
    HBITMAP bitmap = Load(key);
    cache_.emplace(std::string(key), bitmap);
    return bitmap;
}

SIZE Pictures::SizeOf(HBITMAP bitmap) const {
    BITMAP bm{};
    if (bitmap == nullptr || ::GetObjectW(bitmap, sizeof bm, &bm) == 0) return {0, 0};
    return {bm.bmWidth, bm.bmHeight};
}

HBITMAP Pictures::Load(std::string_view key) {
    std::string name(key);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::wstring wideName = zamber::win32::Widen(name);
    HRSRC resource = ::FindResourceW(instance_, wideName.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (resource == nullptr) return nullptr;
    HGLOBAL loaded = ::LoadResource(instance_, resource);
    const DWORD size = ::SizeofResource(instance_, resource);
    auto* bytes = static_cast<BYTE*>(::LockResource(loaded));
    if (bytes == nullptr || size == 0) return nullptr;

    ComPtr<IWICImagingFactory> factory;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.put())))) {
        return nullptr;
    }
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateStream(stream.put())) || FAILED(stream->InitializeFromMemory(bytes, size)) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) || FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return nullptr;
    }
    UINT width = 0;
    UINT height = 0;
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) return nullptr;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return nullptr;
    const UINT stride = width * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) {
        ::DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

void Pictures::Draw(HDC dc, HBITMAP bitmap, const RECT& rect) {
    if (bitmap == nullptr) return;
    BITMAP bm{};
    if (::GetObjectW(bitmap, sizeof bm, &bm) == 0) return;
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, 0, 0, bm.bmWidth,
                 bm.bmHeight, blend);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

}  // namespace zamber::manager::win32
