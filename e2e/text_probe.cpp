// The layer's own drawing of a found-list row, headless, for the end-to-end scripts test: the
// pieces given are drawn one after another from the left, each by its own ExtTextOut, in the
// list's font (8-point "Helv") and the selected row's colours, into WIDTH x HEIGHT pixels
// written as a binary PPM. One piece gives the row as the list draws it; several give a visual
// order spelled out piece by piece.   text_probe OUT.ppm WIDTH HEIGHT PIECE...
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

int main(int argc, char **argv)
{
    BITMAPINFO info;
    void *bits = NULL;
    HDC dc;
    HBITMAP bitmap;
    HFONT font;
    RECT rect;
    FILE *out;
    int width, height, x, y, i;

    if (argc < 5)
        return 2;
    width = atoi(argv[2]);
    height = atoi(argv[3]);
    if (width <= 0 || height <= 0)
        return 2;
    dc = CreateCompatibleDC(NULL);
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    font = CreateFont(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                      "Helv");
    if (!dc || !bitmap || !font)
        return 1;
    SelectObject(dc, bitmap);
    SelectObject(dc, font);
    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetRect(&rect, 0, 0, width, height);
    ExtTextOut(dc, 0, 0, ETO_OPAQUE, &rect, "", 0, NULL);
    x = 0;
    for (i = 4; i < argc; ++i) {
        SIZE size;
        ExtTextOut(dc, x, 0, ETO_CLIPPED, &rect, argv[i], (UINT)strlen(argv[i]), NULL);
        GetTextExtentPoint32(dc, argv[i], (int)strlen(argv[i]), &size);
        x += size.cx;
    }
    out = fopen(argv[1], "wb");
    if (!out)
        return 1;
    fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (y = 0; y < height; ++y)
        for (x = 0; x < width; ++x) {
            unsigned p = ((unsigned *)bits)[y * width + x];
            unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
            fwrite(rgb, 1, 3, out);
        }
    fclose(out);
    return 0;
}
