/*
 * Answers queries from the fields that derived constructors fill; drawing and the two reserved
 * slots do nothing unless overridden.
 */
#include "KYObject.h"

KYObject::~KYObject() = default;

int KYObject::GetKind() { return kind; }

RECT KYObject::GetRect() { return bounds; }

int KYObject::GetFlag() { return flagWord; }

BOOL KYObject::HitTest(int x, int y)
{
    const POINT point = {x, y};
    return PtInRect(&bounds, point);
}

int KYObject::Reserved5(int, int) { return 0; }

int KYObject::Reserved6(int, int) { return 0; }

void KYObject::Draw(int) {}
