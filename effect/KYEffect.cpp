/*
 * Supplies the fallback behaviour behind the host's virtual table, so a derived effect overrides
 * just the slots it needs. The constructor stores the callback without calling it; the four
 * forwarding slots and PrintMessage later call through it unchecked, so it must not be null.
 */
#include "HostInterface.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

KYEffect::KYEffect(HostCallback callback, uint32_t context, HWND parent)
    : hostCallback(callback),
      reserved0(0),
      reserved1(0),
      reserved2(0),
      baseFlag(0),
      hostContext(context),
      baseWord0(0),
      baseWord1(0),
      parentWindow(parent),
      baseWord2(2)
{
}

// The destructor call is bound statically to KYEffect, so a derived class with members of its own
// has to override this slot for them to be destroyed.
void* KYEffect::ScalarDeletingDestructor(unsigned int flags)
{
    this->~KYEffect();
    // With bit 0 clear the storage stays with the caller; with it set, the address returned below
    // no longer refers to a live object.
    if (flags & 1)
        ::operator delete(this);
    return this;
}

void KYEffect::GetName(char*) {}
void KYEffect::Start() {}
int KYEffect::Process(PinBuffer**, PinBuffer**, int) { return 1; }
void KYEffect::Stop() {}
bool KYEffect::GetPinName(int, int, char*) { return false; }
int KYEffect::CallHost129() { return hostCallback(this, HOST_CALL_129, 0, 0); }
int KYEffect::CallHost130() { return hostCallback(this, HOST_CALL_130, 0, 0); }
int KYEffect::CallHost2(int a, intptr_t b) { return hostCallback(this, HOST_CALL_2, a, b); }
int KYEffect::CallHost3(int a, intptr_t b) { return hostCallback(this, HOST_CALL_3, a, b); }
void KYEffect::SetParameter(int, void*, int) {}
int KYEffect::GetParameter(int, void*) { return 0; }
int KYEffect::GetPinInfo(int, int, PinBuffer*) { return 0; }
HWND KYEffect::GetWindowHandle() { return nullptr; }
int KYEffect::Reserved14(int) { return 0; }
int KYEffect::Reserved15(int, int, int, int, int, int, int) { return 1; }
int KYEffect::Reserved16(int, int) { return 1; }
void KYEffect::SaveState() {}
void KYEffect::LoadState() {}
void KYEffect::OnInfoChanged(int, int) {}
void KYEffect::Reserved20(int, int) {}
void KYEffect::Reserved21(int, int, int) {}
int KYEffect::Reserved22(int, int, int) { return 0; }
int KYEffect::Reserved23(int, int, int, int, int, int, int, int, int, int, int) { return 0; }
int KYEffect::StepParameter(int, int, int, double*) { return 0; }
void KYEffect::RegisterParameters() {}

int KYEffect::PrintMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    // Measuring consumes its argument list, so it works on a copy and leaves args intact for the
    // second pass.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative length is a formatting error and also gives 1, the same value as a sent
    // one-character line.
    if (length < 0 || length > HOST_MESSAGE_MAX_CHARS) {
        va_end(args);
        return 1;
    }
    // A 278-character line takes 279 bytes with its NUL, leaving one zero byte of the 280.
    char line[HOST_MESSAGE_MAX_CHARS + 2];
    std::memset(line, 0, sizeof line);
    const int written = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The text lives on this stack frame, so its address is valid only until this method returns.
    hostCallback(this, HOST_MESSAGE, 0, reinterpret_cast<intptr_t>(line));
    return written;
}
