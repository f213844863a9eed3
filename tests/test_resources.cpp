// The module's resources as Windows reads them from Morv.dll: the panel background bitmap
// (size, depth and where its grid and scale labels lie), the window-class icon group and the
// version block.
#include "ModulePath.h"
#include "ModuleResources.h"
#include "PanelGeometry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace panel_geometry;

// Loads the built module and reads its resources back through the Win32 calls, then compares them
// with the constants and mappings of panel_geometry. The fixture holds the module handle,
// PanelPixels turns the background bitmap into a top-down array of colours, and the small colour
// and grid helpers judge those pixels. GraphColumn and GraphRow give the expected positions, so
// the picture and the mapping are held to each other: a change to one of them without the other
// fails here. Icon images are reached through the ids in the icon group, while the version block
// is read from the file by its path.
const double LABELLED_FREQUENCIES[] = {10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};

class ModuleResources : public ::testing::Test {
protected:
    // A failed load leaves the handle null, because a fatal assertion cannot be used in a
    // constructor. Tests therefore assert on the module, or on what was loaded from it, before
    // they go on.
    ModuleResources() : module(LoadLibraryA(MorvModulePath().c_str())) {}
    ~ModuleResources() override
    {
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }

    // The bytes of one resource, or an empty vector when it is missing.
    std::vector<unsigned char> Resource(int id, LPCSTR type) const
    {
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
        if (found == nullptr) {
            return {};
        }
        // The locked bytes belong to the loaded module and need no release of their own. Copying
        // them gives the caller a vector that stays valid apart from the module.
        const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
        return std::vector<unsigned char>(bytes, bytes + SizeofResource(module, found));
    }

    HMODULE module;
};

// The background bitmap's pixels, row by row from the top, loaded as the panel's DIB section.
class PanelPixels {
public:
    explicit PanelPixels(HMODULE module)
    {
        // LR_CREATEDIBSECTION keeps the bitmap in its stored format instead of converting it to
        // the display's, so the depth can be checked and the bits read directly.
        HBITMAP bitmap = static_cast<HBITMAP>(
            LoadImageA(module, MAKEINTRESOURCEA(IDB_PANEL), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        DIBSECTION section = {};
        // GetObjectA fills a whole DIBSECTION only for a DIB section; for another bitmap it
        // returns the smaller BITMAP size. A refusal here leaves the pixels empty, which is what
        // Loaded() reports.
        if (bitmap == nullptr || GetObjectA(bitmap, sizeof section, &section) != sizeof section ||
            section.dsBm.bmBitsPixel != 24 || section.dsBm.bmBits == nullptr) {
            if (bitmap != nullptr) {
                DeleteObject(bitmap);
            }
            return;
        }
        width = section.dsBm.bmWidth;
        height = section.dsBm.bmHeight;
        const bool bottomUp = section.dsBmih.biHeight > 0;
        const auto* bits = static_cast<const unsigned char*>(section.dsBm.bmBits);
        pixels.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            // Rows are turned so that y = 0 is the top: with a bottom-up bitmap of height 100, y =
            // 0 reads stored row 99. The step is bmWidthBytes, which includes the padding at the
            // row's end.
            const unsigned char* row = bits + static_cast<std::size_t>(bottomUp ? height - 1 - y : y) *
                                                  section.dsBm.bmWidthBytes;
            for (int x = 0; x < width; ++x) {
                // A 24-bit DIB stores blue, green, red, so the bytes are swapped into RGB order.
                pixels[static_cast<std::size_t>(y) * width + x] = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            }
        }
        DeleteObject(bitmap);
    }

    bool Loaded() const { return !pixels.empty(); }
    int Width() const { return width; }
    int Height() const { return height; }
    // There is no bounds check: the caller must keep x and y inside the bitmap, and Loaded() must
    // be true.
    COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    // The most frequent colour in columns x0..x1 and rows y0..y1 (ends included).
    COLORREF MostCommon(int x0, int x1, int y0, int y1) const
    {
        std::map<COLORREF, int> counts;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                ++counts[At(x, y)];
            }
        }
        COLORREF best = 0;
        int bestCount = -1;
        for (const auto& [colour, count] : counts) {
            // The map is ordered by colour value and the comparison is strict, so on a tie the
            // smaller COLORREF wins and the result is repeatable. An empty range returns 0, which
            // is black.
            if (count > bestCount) {
                best = colour;
                bestCount = count;
            }
        }
        return best;
    }

private:
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
};

int Brightness(COLORREF c)
{
    // The weights 2, 4 and 1 add up to 7, so the result stays in 0..255. For (120, 120, 255) it is
    // (240 + 480 + 255) / 7 = 139.
    return (GetRValue(c) * 2 + GetGValue(c) * 4 + GetBValue(c)) / 7;
}

int ColourDistance(COLORREF a, COLORREF b)
{
    // The largest difference in a single channel, not a sum: (10, 20, 30) and (12, 50, 30) are 30
    // apart.
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

int NearestRow(double degrees)
{
    return static_cast<int>(std::lround(GraphRow(degrees)));
}

bool OnFrequencyColumn(int x)
{
    for (double hertz : LABELLED_FREQUENCIES) {
        // Only the one rounded column counts, so a frequency line two pixels wide would be
        // reported as stray.
        if (x == std::lround(GraphColumn(hertz))) {
            return true;
        }
    }
    return false;
}

bool OnGridRow(int y)
{
    // Eleven rows; 180 and -180 are left out here, although the label test does look for them.
    for (int degrees = -150; degrees <= 150; degrees += 30) {
        if (y == NearestRow(degrees)) {
            return true;
        }
    }
    return false;
}

// Weighted centre of the ink (pixels brighter than their row's background) in a window.
struct InkCentre {
    double x = 0, y = 0, weight = 0;
};

InkCentre FindInk(const PanelPixels& panel, int x0, int x1, int y0, int y1)
{
    InkCentre ink;
    for (int y = y0; y <= y1; ++y) {
        // The background is taken afresh for each row, so a shade that changes from top to bottom
        // is not mistaken for ink. The window must be wide enough for background to outnumber the
        // text's own colour in a row.
        const int background = Brightness(panel.MostCommon(x0, x1, y, y));
        for (int x = x0; x <= x1; ++x) {
            const int lift = Brightness(panel.At(x, y)) - background;
            if (lift > 8) {
                // Brighter pixels pull harder: lifts of 100 at x = 10 and 300 at x = 12 give (1000
                // + 3600) / 400 = 11.5, which places the centre of smoothed text between pixels.
                ink.x += x * static_cast<double>(lift);
                ink.y += y * static_cast<double>(lift);
                ink.weight += lift;
            }
        }
    }
    // Without ink the centre stays at (0, 0), so callers must check the weight before they use the
    // position.
    if (ink.weight > 0) {
        ink.x /= ink.weight;
        ink.y /= ink.weight;
    }
    return ink;
}

TEST_F(ModuleResources, BackgroundBitmapIsPanelSizedAt24Bits)
{
    ASSERT_NE(nullptr, module);
    const std::vector<unsigned char> resource = Resource(IDB_PANEL, MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    ASSERT_GE(resource.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    // A bitmap resource has no file header in front, so the info header starts at byte 0. Copying
    // it out avoids relying on the vector's alignment.
    std::memcpy(&header, resource.data(), sizeof header);
    EXPECT_EQ(sizeof header, header.biSize);
    EXPECT_EQ(CLIENT_WIDTH, header.biWidth);
    // The sign of the height only tells the row order, so either order passes.
    EXPECT_EQ(CLIENT_HEIGHT, std::abs(header.biHeight));
    EXPECT_EQ(24, header.biBitCount);
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), header.biCompression);
    // DIB rows are padded to four bytes: a row of 5 pixels takes 15 bytes and is stored in 16.
    const std::size_t rowBytes = (CLIENT_WIDTH * 3 + 3) / 4 * 4;
    EXPECT_GE(resource.size(), sizeof header + rowBytes * CLIENT_HEIGHT);

    const PanelPixels panel(module);
    ASSERT_TRUE(panel.Loaded());
    EXPECT_EQ(CLIENT_WIDTH, panel.Width());
    EXPECT_EQ(CLIENT_HEIGHT, panel.Height());

    // The window base loads it this way.
    HBITMAP plain = LoadBitmapA(module, MAKEINTRESOURCEA(IDB_PANEL));
    ASSERT_NE(nullptr, plain);
    BITMAP size = {};
    // Only the size is checked, since LoadBitmapA may convert the pixels to the display's format.
    ASSERT_EQ(static_cast<int>(sizeof size), GetObjectA(plain, sizeof size, &size));
    EXPECT_EQ(CLIENT_WIDTH, size.bmWidth);
    EXPECT_EQ(CLIENT_HEIGHT, size.bmHeight);
    DeleteObject(plain);
}

// Inside the plot only the grid may differ from the plain background: the dotted 30-degree
// rows and the faint lines at the labelled frequencies. Anything else would show behind the
// curve as if it were part of it.
TEST_F(ModuleResources, PlotInteriorIsPlainBesideGridRowsAndFrequencyLines)
{
    const PanelPixels panel(module);
    ASSERT_TRUE(panel.Loaded());
    const COLORREF plain = panel.MostCommon(PLOT_LEFT + 1, PLOT_RIGHT - 1, PLOT_TOP + 1, PLOT_BOTTOM - 1);
    int plainCount = 0;
    int total = 0;
    for (int y = PLOT_TOP + 1; y < PLOT_BOTTOM; ++y) {
        for (int x = PLOT_LEFT + 1; x < PLOT_RIGHT; ++x) {
            ++total;
            // The match is exact: a pixel one step off the plain colour must lie on a grid row or
            // frequency column.
            if (panel.At(x, y) == plain) {
                ++plainCount;
            } else {
                EXPECT_TRUE(OnGridRow(y) || OnFrequencyColumn(x)) << "stray pixel at (" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_GT(plainCount, total * 8 / 10);
    // Dark or mid-tone, so that the reddish curve, the white marker and the light-blue
    // message text stand out.
    EXPECT_LT(Brightness(plain), 110);
}

// The message line restores this ground before each text, which it draws in (120, 120, 255).
TEST_F(ModuleResources, MessageLineSitsOnAPlainDarkGround)
{
    const PanelPixels panel(module);
    ASSERT_TRUE(panel.Loaded());
    // The corner pixel stands for the whole area. Right and bottom are exclusive here, unlike the
    // ranges of MostCommon and FindInk.
    const COLORREF ground = panel.At(MESSAGE_LEFT, MESSAGE_TOP);
    for (int y = MESSAGE_TOP; y < MESSAGE_BOTTOM; ++y) {
        for (int x = MESSAGE_LEFT; x < MESSAGE_RIGHT; ++x) {
            ASSERT_EQ(ground, panel.At(x, y)) << "at (" << x << ", " << y << ")";
        }
    }
    // The text colour has brightness 139, so the ground may have at most 58.
    EXPECT_GT(Brightness(RGB(120, 120, 255)) - Brightness(ground), 80);
}

TEST_F(ModuleResources, DottedGridLinesLieOnTheThirtyDegreeRows)
{
    const PanelPixels panel(module);
    ASSERT_TRUE(panel.Loaded());
    const COLORREF plain = panel.MostCommon(PLOT_LEFT + 1, PLOT_RIGHT - 1, PLOT_TOP + 1, PLOT_BOTTOM - 1);
    for (int degrees = -150; degrees <= 150; degrees += 30) {
        SCOPED_TRACE(degrees);
        ASSERT_NEAR(GraphRow(degrees), NearestRow(degrees), 1e-9) << "grid rows fall on whole pixels";
        const int y = NearestRow(degrees);
        int dots = 0;
        int gaps = 0;
        for (int x = PLOT_LEFT + 1; x < PLOT_RIGHT; ++x) {
            // Where a frequency line crosses the row, its colour says nothing about the dots, so
            // that column is left out.
            if (OnFrequencyColumn(x)) {
                continue;
            }
            // A pixel at 16 or more from plain is a dot, an exactly plain one is a gap. Shades
            // between count as neither and drop out of the total below.
            if (ColourDistance(panel.At(x, y), plain) >= 16) {
                ++dots;
            } else if (panel.At(x, y) == plain) {
                ++gaps;
            }
        }
        const int columns = dots + gaps;
        EXPECT_GT(dots, columns / 4) << "the line is visible";
        EXPECT_GT(gaps, columns / 4) << "the line is dotted, not solid";
    }
}

TEST_F(ModuleResources, ScaleLabelsStandAtTheMappedColumnsAndRows)
{
    const PanelPixels panel(module);
    ASSERT_TRUE(panel.Loaded());
    for (double hertz : LABELLED_FREQUENCIES) {
        SCOPED_TRACE(hertz);
        const int column = static_cast<int>(std::lround(GraphColumn(hertz)));
        // Up to 21 columns by 12 rows above the plot. The right end is clipped so that a label
        // near the panel's edge does not make At() read past the row.
        const InkCentre ink = FindInk(panel, column - 10, std::min(column + 10, CLIENT_WIDTH - 2), PLOT_TOP - 14,
                                      PLOT_TOP - 3);
        ASSERT_GT(ink.weight, 500.0) << "a label above the plot";
        EXPECT_NEAR(GraphColumn(hertz), ink.x, 1.5);
    }
    for (int degrees = 180; degrees >= -180; degrees -= 30) {
        SCOPED_TRACE(degrees);
        const int row = NearestRow(degrees);
        // Nine rows centred on the scale row. Only the vertical centre is compared, so labels of
        // different width need no common alignment.
        const InkCentre left = FindInk(panel, 3, PLOT_LEFT - 2, row - 4, row + 4);
        const InkCentre right = FindInk(panel, PLOT_RIGHT + 2, CLIENT_WIDTH - 4, row - 4, row + 4);
        ASSERT_GT(left.weight, 500.0) << "a label left of the plot";
        ASSERT_GT(right.weight, 500.0) << "a label right of the plot";
        EXPECT_NEAR(GraphRow(degrees), left.y, 1.0);
        EXPECT_NEAR(GraphRow(degrees), right.y, 1.0);
    }
}

#pragma pack(push, 2)
struct GroupIconHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
// The packing matters here: the entry takes 14 bytes, but default alignment would pad it to 16,
// and the copies below would then read from wrong offsets.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInResource;
    // The number of the RT_ICON resource that holds the image; in an .ico file a file offset
    // stands in this place.
    WORD id;
};
#pragma pack(pop)

TEST_F(ModuleResources, IconGroupHoldsTheFourImages)
{
    ASSERT_NE(nullptr, module);
    const std::vector<unsigned char> group = Resource(IDI_PANEL, MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    ASSERT_GE(group.size(), sizeof(GroupIconHeader));
    GroupIconHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    EXPECT_EQ(0, header.reserved);
    EXPECT_EQ(1, header.type);
    ASSERT_EQ(4, header.count);
    // 6 bytes of header and 4 entries of 14 bytes make 62. The exact size guarantees that the
    // copies in the loop stay inside the group.
    ASSERT_EQ(sizeof header + 4 * sizeof(GroupIconEntry), group.size());

    struct Expected {
        int size;
        int bitCount;
    };
    const Expected expected[] = {{16, 4}, {32, 4}, {48, 8}, {32, 8}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        GroupIconEntry entry;
        std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
        EXPECT_EQ(expected[i].size, entry.width);
        EXPECT_EQ(expected[i].size, entry.height);
        EXPECT_EQ(expected[i].bitCount, entry.bitCount);
        // The field is one byte, so 256 colours do not fit and an 8-bit image stores 0.
        EXPECT_EQ(expected[i].bitCount == 4 ? 16 : 0, entry.colourCount);

        // The image itself: a palettised DIB of twice the height (colours, then the AND mask).
        const std::vector<unsigned char> image = Resource(entry.id, MAKEINTRESOURCEA(3) /* RT_ICON */);
        ASSERT_EQ(entry.bytesInResource, image.size());
        ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER dib;
        std::memcpy(&dib, image.data(), sizeof dib);
        EXPECT_EQ(expected[i].size, dib.biWidth);
        EXPECT_EQ(2 * expected[i].size, dib.biHeight);
        EXPECT_EQ(expected[i].bitCount, dib.biBitCount);
        const std::size_t colourRow = (expected[i].size * expected[i].bitCount + 31) / 32 * 4;
        const std::size_t maskRow = (expected[i].size + 31) / 32 * 4;
        // For the 16-pixel, 4-bit image: 40 header bytes, 64 for 16 colours, and 16 rows of 8
        // colour and 4 mask bytes, 296 in all.
        EXPECT_EQ(sizeof dib + 4 * (std::size_t{1} << expected[i].bitCount) +
                      (colourRow + maskRow) * expected[i].size,
                  image.size());

        // Windows itself must accept the bytes as an icon. The handle made here is not shared, so
        // it is destroyed below.
        HICON icon = CreateIconFromResourceEx(const_cast<PBYTE>(image.data()), static_cast<DWORD>(image.size()), TRUE,
                                              0x00030000, expected[i].size, expected[i].size, LR_DEFAULTCOLOR);
        ASSERT_NE(nullptr, icon);
        DestroyIcon(icon);
    }
}

TEST_F(ModuleResources, WindowClassIconLoadsAtTheSystemIconSize)
{
    ASSERT_NE(nullptr, module);
    // LoadIconA returns a shared icon that must not be destroyed. GetIconInfo, however, hands out
    // new bitmaps, and those are deleted at the end.
    HICON icon = LoadIconA(module, MAKEINTRESOURCEA(IDI_PANEL));
    ASSERT_NE(nullptr, icon);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    ASSERT_NE(nullptr, info.hbmColor);
    BITMAP colour = {};
    GetObjectA(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), colour.bmWidth);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), colour.bmHeight);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST_F(ModuleResources, VersionBlockNamesTheProductAndItsVersion)
{
    const std::string path = MorvModulePath();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    // VerQueryValueA returns pointers into this buffer, so it must outlive the queries and their
    // results.
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof *fixed);
    EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
    // MAKELONG takes the low word first: (0, 1) is 0x00010000, major 1 and minor 0.
    EXPECT_EQ(MAKELONG(0, 1), fixed->dwProductVersionMS);
    EXPECT_EQ(0u, fixed->dwProductVersionLS);
    EXPECT_EQ(MAKELONG(0, 1), fixed->dwFileVersionMS);
    EXPECT_EQ(0u, fixed->dwFileVersionLS);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    // Two words, language and code page, must be present before the lambda reads both.
    ASSERT_GE(length, 4u);
    auto text = [&](const char* name) {
        char query[64];
        // The string table is named by both numbers as eight hex digits: 0x0409 and 0x04b0 would
        // give 040904b0. Taking them from the block avoids fixing a language here.
        std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], name);
        char* value = nullptr;
        UINT valueLength = 0;
        if (!VerQueryValueA(block.data(), query, reinterpret_cast<void**>(&value), &valueLength) || value == nullptr) {
            // A missing entry becomes a visible text, so the comparison fails with a readable
            // message instead of building a string from null.
            return std::string("<missing>");
        }
        return std::string(value);
    };
    EXPECT_EQ("Morv", text("ProductName"));
    EXPECT_EQ("1.0.0", text("ProductVersion"));
    EXPECT_EQ("1.0.0", text("FileVersion"));
}

}  // namespace
