/*
 * Encodes canvases as BMP and icon files, building the whole file in memory before a single save.
 * ByteWriter collects the bytes, low byte first whatever the host's byte order. WriteBitmap24
 * stores the pixels directly, while WriteIcon has IconImage reduce each picture to palette indices
 * plus a mask. The icon images are encoded before the directory that precedes them in the file,
 * because its entries hold their sizes and offsets.
 */
#include "ImageFiles.h"

#include "ColourQuantiser.h"

#include <cstdint>
#include <cstdio>

namespace {

class ByteWriter {
public:
    void U8(unsigned value) { bytes.push_back(static_cast<std::uint8_t>(value)); }
    void U16(unsigned value)
    {
        // Low byte first: 0x1234 is stored as 34 12. U32 builds on the same order with its two
        // halves.
        U8(value & 0xFF);
        U8((value >> 8) & 0xFF);
    }
    void U32(std::uint32_t value)
    {
        U16(value & 0xFFFF);
        U16(value >> 16);
    }
    // Pads relative to the row's own start, not the buffer's, because the headers in front needn't
    // end on a multiple of four; the BMP's take 54 bytes.
    void PadTo4(std::size_t rowStart)
    {
        while ((bytes.size() - rowStart) % 4 != 0) {
            U8(0);
        }
    }
    std::size_t Size() const { return bytes.size(); }
    void Append(const ByteWriter& other) { bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end()); }

    bool Save(const std::string& path) const
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            return false;
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // fclose comes first in the expression so that the file is closed even after a short
        // write. Its result counts too, since buffered data may only fail to reach the disk here.
        return std::fclose(file) == 0 && written;
    }

private:
    std::vector<std::uint8_t> bytes;
};

// One bottom-up bitmap row of `count` values of `depth` bits each, most significant first,
// padded to four bytes.
template <class ValueAt>
void PackRow(ByteWriter& out, int count, int depth, ValueAt valueAt)
{
    const std::size_t rowStart = out.Size();
    unsigned pending = 0;
    int pendingBits = 0;
    for (int x = 0; x < count; ++x) {
        // Earlier pixels move to the higher bits: at depth 4, values 3 and 10 make the byte 0x3A.
        // Each value must fit in depth bits, or it would spill into its neighbour.
        pending = (pending << depth) | static_cast<unsigned>(valueAt(x));
        pendingBits += depth;
        // The exact comparison works only for depths that divide 8.
        if (pendingBits == 8) {
            out.U8(pending);
            pending = 0;
            pendingBits = 0;
        }
    }
    // Moves a last partial byte up to the high bits: a lone 4-bit value 5 is stored as 0x50.
    if (pendingBits != 0)
        out.U8(pending << (8 - pendingBits));
    out.PadTo4(rowStart);
}

constexpr std::uint32_t INFO_HEADER_SIZE = 40;
constexpr std::uint32_t PIXELS_PER_METRE_96_DPI = 3780;

std::uint32_t RowBytes(int width, int bitsPerPixel)
{
    // Rounds the row's bits up to whole 32-bit words: 513 pixels at 24 bits need 1539 bytes and
    // take 1540. This must agree with the padding PadTo4 writes, as the size fields are computed
    // from it.
    return ((static_cast<std::uint32_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

void InfoHeader(ByteWriter& out, int width, int height, int bitsPerPixel, std::uint32_t imageSize)
{
    out.U32(INFO_HEADER_SIZE);
    out.U32(static_cast<std::uint32_t>(width));
    out.U32(static_cast<std::uint32_t>(height));
    out.U16(1);  // planes
    out.U16(static_cast<unsigned>(bitsPerPixel));
    out.U32(0);  // BI_RGB
    out.U32(imageSize);
    out.U32(0);
    out.U32(0);
    out.U32(0);  // colours used: all that the depth allows
    out.U32(0);
}

// The BITMAPINFOHEADER, palette, colour bits and AND mask of one icon image.
ByteWriter IconImage(const IconPicture& picture)
{
    const Canvas& c = picture.colours;
    const int size = c.Width();
    const int depth = picture.bitsPerPixel;
    const int paletteSize = 1 << depth;

    // Only opaque pixels take part, so colours hidden by the mask use up no palette entries.
    std::vector<Rgb> shown;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (picture.opaque[static_cast<std::size_t>(y) * size + x]) {
                shown.push_back(c.Pixel(x, y));
            }
        }
    }
    // Black takes entry 0 up front, which leaves the quantiser one entry fewer: 15 at depth 4, 255
    // at depth 8.
    std::vector<Rgb> palette{Rgb{0, 0, 0}};
    for (Rgb entry : MedianCutPalette(shown, paletteSize - 1)) {
        palette.push_back(entry);
    }
    // The quantiser may return fewer colours than asked for. The header's zero colour count
    // promises a full table, so without this filling a reader would look for the pixels too far
    // into the image.
    palette.resize(paletteSize, Rgb{0, 0, 0});

    // Entry 0 is never chosen for an opaque pixel, so black stays the transparent pixels' own.
    const std::vector<Rgb> opaqueEntries(palette.begin() + 1, palette.end());

    const std::uint32_t colourRow = RowBytes(size, depth);
    const std::uint32_t maskRow = RowBytes(size, 1);
    ByteWriter out;
    // An icon's header gives twice the height, as the colour rows and the mask rows are stacked.
    // At 32 pixels and 4 bits, rows of 16 and 4 bytes make an image size of 640.
    InfoHeader(out, size, 2 * size, depth, (colourRow + maskRow) * static_cast<std::uint32_t>(size));
    for (Rgb entry : palette) {
        out.U8(entry.b);
        out.U8(entry.g);
        out.U8(entry.r);
        out.U8(0);
    }
    for (int y = size - 1; y >= 0; --y) {
        PackRow(out, size, depth, [&](int x) {
            const bool isOpaque = picture.opaque[static_cast<std::size_t>(y) * size + x];
            // The 1 added makes up for opaqueEntries starting at the palette's second entry.
            return isOpaque ? 1 + NearestEntry(opaqueEntries, c.Pixel(x, y)) : 0;
        });
    }
    for (int y = size - 1; y >= 0; --y) {
        PackRow(out, size, 1, [&](int x) {
            return picture.opaque[static_cast<std::size_t>(y) * size + x] ? 0 : 1;  // 1: transparent
        });
    }
    return out;
}

}  // namespace

bool WriteBitmap24(const Canvas& canvas, const std::string& path)
{
    constexpr std::uint32_t FILE_HEADER_SIZE = 14;
    const std::uint32_t row = RowBytes(canvas.Width(), 24);
    const std::uint32_t imageSize = row * static_cast<std::uint32_t>(canvas.Height());
    const std::uint32_t offset = FILE_HEADER_SIZE + INFO_HEADER_SIZE;

    ByteWriter out;
    out.U8('B');
    out.U8('M');
    // Total file size: the 513 x 200 panel gives 54 + 1540 * 200 = 308054 bytes.
    out.U32(offset + imageSize);
    out.U16(0);
    out.U16(0);
    out.U32(offset);
    out.U32(INFO_HEADER_SIZE);
    out.U32(static_cast<std::uint32_t>(canvas.Width()));
    out.U32(static_cast<std::uint32_t>(canvas.Height()));  // positive: bottom-up
    out.U16(1);
    out.U16(24);
    out.U32(0);  // BI_RGB
    out.U32(imageSize);
    out.U32(PIXELS_PER_METRE_96_DPI);
    out.U32(PIXELS_PER_METRE_96_DPI);
    out.U32(0);
    out.U32(0);
    for (int y = canvas.Height() - 1; y >= 0; --y) {
        const std::size_t rowStart = out.Size();
        for (int x = 0; x < canvas.Width(); ++x) {
            const Rgb p = canvas.Pixel(x, y);
            out.U8(p.b);
            out.U8(p.g);
            out.U8(p.r);
        }
        out.PadTo4(rowStart);
    }
    return out.Save(path);
}

bool WriteIcon(const std::vector<IconPicture>& pictures, const std::string& path)
{
    constexpr std::uint32_t DIRECTORY_SIZE = 6;
    constexpr std::uint32_t ENTRY_SIZE = 16;
    std::vector<ByteWriter> images;
    for (const IconPicture& picture : pictures) {
        images.push_back(IconImage(picture));
    }

    ByteWriter out;
    out.U16(0);  // reserved
    out.U16(1);  // icon
    out.U16(static_cast<unsigned>(pictures.size()));
    // Image data begins right after the directory: with four pictures at 6 + 4 * 16 = 70. Each
    // pass then advances offset by the size of the image just listed.
    std::uint32_t offset = DIRECTORY_SIZE + ENTRY_SIZE * static_cast<std::uint32_t>(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const int size = pictures[i].colours.Width();
        const int depth = pictures[i].bitsPerPixel;
        // Width and height have one byte each, and U8 keeps only the low eight bits, hence the
        // 255-pixel limit on a picture's side.
        out.U8(static_cast<unsigned>(size));
        out.U8(static_cast<unsigned>(size));
        out.U8(depth >= 8 ? 0u : 1u << depth);  // colour count; 0 for 256
        out.U8(0);
        out.U16(1);  // planes
        out.U16(static_cast<unsigned>(depth));
        out.U32(static_cast<std::uint32_t>(images[i].Size()));
        out.U32(offset);
        offset += static_cast<std::uint32_t>(images[i].Size());
    }
    // The images must follow in the order of the directory entries, with nothing in between, or
    // the offsets above would point to the wrong data.
    for (const ByteWriter& image : images) {
        out.Append(image);
    }
    return out.Save(path);
}
