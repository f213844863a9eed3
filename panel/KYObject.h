// The base of the panel's drawables: an object that draws itself into a device context inside
// a fixed rectangle and carries a kind number.
#pragma once

#include <windows.h>

constexpr int OBJECT_KIND_TEXT = 5;
constexpr int OBJECT_KIND_GRAPH = 6;

class KYObject {
public:
    virtual ~KYObject();                  // 0
    virtual int GetKind();                // 1  returns kind
    virtual RECT GetRect();               // 2  returns a copy of bounds
    virtual int GetFlag();                // 3  returns flagWord
    virtual BOOL HitTest(int x, int y);   // 4  left <= x < right and top <= y < bottom
    virtual int Reserved5(int, int);      // 5  returns 0
    virtual int Reserved6(int, int);      // 6  returns 0
    virtual void Draw(int unused);        // 7  draws the object; the argument is not used

    KYObject(const KYObject&) = delete;
    KYObject& operator=(const KYObject&) = delete;

    int leadingWord;  // 0; not read
    int kind;         // OBJECT_KIND_TEXT or OBJECT_KIND_GRAPH
    RECT bounds;      // the rectangle the object draws in, in the pixels of its target DC
    int flagWord;     // 1
    int kindCopy;     // the kind again; not read

protected:
    // Each derived constructor fills the fields itself; no bare KYObject is ever made.
    KYObject() = default;
};
