// Paints the module's pictures: panel.bmp (the panel background, 513 x 200, 24 bits per pixel)
// and panel.ico (the window-class icon: 16 and 32 pixels in 16 colours, 48 and 32 pixels in
// 256 colours). Usage: paint-panel-resources [output folder]. scripts/paint-resources.sh runs
// it under Wine and rewrites the committed files in resources/.
#include "IconPictures.h"
#include "ImageFiles.h"
#include "PanelBackground.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    try {
        const std::string bitmapPath = folder + "/panel.bmp";
        const std::string iconPath = folder + "/panel.ico";
        if (!WriteBitmap24(PaintPanelBackground(), bitmapPath)) {
            std::fprintf(stderr, "cannot write %s\n", bitmapPath.c_str());
            return 1;
        }
        const std::vector<IconPicture> icon{PaintIcon(16, 4), PaintIcon(32, 4), PaintIcon(48, 8),
                                            PaintIcon(32, 8)};
        if (!WriteIcon(icon, iconPath)) {
            std::fprintf(stderr, "cannot write %s\n", iconPath.c_str());
            return 1;
        }
        std::printf("wrote %s and %s\n", bitmapPath.c_str(), iconPath.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "paint-panel-resources: %s\n", error.what());
        return 1;
    }
    return 0;
}
