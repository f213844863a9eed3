// One line of centred text, drawn with GDI+ into a target DC over a snapshot of the target's
// background under the line's rectangle.
#pragma once

#include "BitmapDC.h"
#include "KYObject.h"

#include <windows.h>

constexpr int TEXT_CAPACITY = 2048;               // bytes of content, the NUL included
constexpr unsigned int TEXT_COLOUR = 0xFF7878FF;  // ARGB

class KYText : public KYObject {
public:
    // Snapshots target's pixels under bounds and draws the (empty) line once. GDI+ must be
    // running while the object exists.
    KYText(RECT bounds, HDC target);
    ~KYText() override;

    // Formats printf-style into content and draws. A text of 2047 characters or more is
    // dropped and the previous text is drawn again. Always returns 0.
    int SetText(const char* format, ...);

    // Restores the background under bounds and draws the current text; the argument is not used.
    void Draw(int unused) override;

    char content[TEXT_CAPACITY];  // ANSI, NUL-terminated
    HDC target;                   // not owned: the DC the text is drawn into
    HDC snapshot;                 // owned: the target's pixels under bounds at construction

private:
    OwnedBitmap snapshotBitmap;
};
