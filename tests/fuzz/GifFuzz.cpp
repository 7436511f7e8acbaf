// libFuzzer target of the GIF decoder: any bytes, as a file of a theme
// would bring them. The decoder must neither crash nor read outside the
// data; a smaller pixel cap keeps each run fast.
#include "scene/gif/GifReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    vt::scene::TGifReader reader;
    reader.SetMaxTotalPixels(256 * 1024);
    vt::scene::TGifFrameList frames;
    reader.Read(bytes, frames);
    // Every composed frame has the logical screen's size.
    for (const vt::scene::TGifFrameItem &f : frames)
        if (f.FDisbitmap.width() != reader.ScreenWidth() || f.FDisbitmap.height() != reader.ScreenHeight())
            __builtin_trap();
    return 0;
}
