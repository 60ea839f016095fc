// JPEG pictures decoded by Windows' own picture services (OleLoadPicture).
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstring>

#include "platform/ui/picture.h"

namespace ui {

bool DecodeJpeg(const unsigned char *bytes, std::size_t size, std::vector<unsigned char> *packedDib) {
    // Sizes beyond the LONG range are rejected, because OleLoadPicture takes the length as a LONG.
    if (!bytes || size == 0 || size > 0x7FFFFFFF) return false;
    // The bytes are copied into movable global memory, because CreateStreamOnHGlobal works on an
    // HGLOBAL.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) return false;
    void *data = GlobalLock(memory);
    if (!data) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(data, bytes, size);
    GlobalUnlock(memory);
    IStream *stream = nullptr;
    // With TRUE, the stream frees the memory on its last Release. From here on the memory is never
    // freed directly.
    if (CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
        GlobalFree(memory);
        return false;
    }
    IPicture *picture = nullptr;
    HRESULT loaded = OleLoadPicture(stream, LONG(size), FALSE, IID_IPicture, reinterpret_cast<void **>(&picture));
    // The stream is released whether or not loading worked.
    stream->Release();
    if (loaded != S_OK || !picture) return false;

    bool ok = false;
    OLE_HANDLE handle = 0;
    SHORT type = 0;
    // Only bitmap pictures are converted. Icons, metafiles and other picture types give false.
    if (picture->get_Type(&type) == S_OK && type == PICTYPE_BITMAP && picture->get_Handle(&handle) == S_OK) {
        HBITMAP bitmap = reinterpret_cast<HBITMAP>(static_cast<ULONG_PTR>(handle));
        BITMAP info = {};
        if (GetObjectW(bitmap, sizeof info, &info) && info.bmWidth > 0 && info.bmHeight > 0 &&
            info.bmWidth <= kLargestPictureSide && info.bmHeight <= kLargestPictureSide) {
            int width = info.bmWidth, height = info.bmHeight;
            // Each row of a 24-bit DIB is padded to a multiple of 4 bytes. For example, a width of
            // 5 needs 15 bytes, rounded up to 16.
            std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
            // The buffer holds a 40-byte BITMAPINFOHEADER followed directly by the pixel rows. A
            // 24-bit DIB has no colour table.
            packedDib->assign(40 + stride * std::size_t(height), 0);
            BITMAPINFO *header = reinterpret_cast<BITMAPINFO *>(packedDib->data());
            header->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            header->bmiHeader.biWidth = width;
            // A positive height asks for bottom-up rows.
            header->bmiHeader.biHeight = height;
            header->bmiHeader.biPlanes = 1;
            header->bmiHeader.biBitCount = 24;
            header->bmiHeader.biCompression = BI_RGB;
            header->bmiHeader.biSizeImage = DWORD(stride * std::size_t(height));
            HDC screen = GetDC(nullptr);
            // GetDIBits converts the bitmap to the 24-bit format described in the header. Success
            // means every one of the height scan lines was copied.
            ok = GetDIBits(screen, bitmap, 0, UINT(height), packedDib->data() + 40, header, DIB_RGB_COLORS) == height;
            ReleaseDC(nullptr, screen);
            // GetDIBits may fill in the colour-table fields: the header stays 40 bytes
            header->bmiHeader.biClrUsed = 0;
            header->bmiHeader.biClrImportant = 0;
        }
    }
    picture->Release();
    return ok;
}

}  // namespace ui
