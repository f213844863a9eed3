// The host boundary: the callback the host hands to LoadEffect, its request codes and the
// KYEffect base whose virtual table the host calls by slot number.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

class KYEffect;
struct PinBuffer;

// The host's request function. cdecl; b is pointer-sized (a small integer or an address).
typedef int(__cdecl* HostCallback)(KYEffect* effect, int code, int a, intptr_t b);

enum HostRequest : int {
    HOST_CALL_2 = 2,
    HOST_CALL_3 = 3,
    HOST_GET_INFO = 11,
    HOST_SAVE_CHUNK = 13,
    HOST_LOAD_CHUNK = 14,
    HOST_MESSAGE = 16,
    HOST_ADD_PARAMETER = 27,
    HOST_PARAMETER_CHANGED = 29,
    HOST_CALL_129 = 129,
    HOST_CALL_130 = 130,
    HOST_BEGIN_UPDATE = 131,
    HOST_END_UPDATE = 132,
};

enum HostInfoItem : int {
    INFO_BLOCK_SIZE = 0,
    INFO_SAMPLE_RATE = 1,
};

// Longest line KYEffect::PrintMessage sends, without its NUL.
constexpr int HOST_MESSAGE_MAX_CHARS = 278;

// The host-facing base. The host reaches it through MSVC's object layout: the vtable pointer,
// then the fields below; slot 0 is the scalar deleting destructor, slots 1..25 the operations,
// all thiscall. GCC would give a virtual destructor two slots, so slot 0 is an ordinary virtual
// operation that destroys and frees the object, and the C++ destructor is not virtual.
// The host calls every slot on a thread of its own, one call into an instance at a time. The
// defaults below do nothing, return a constant or forward one request to the host (slots 6 to
// 9, handing back its answer); none of them allocates.
class KYEffect {
public:
    KYEffect(HostCallback callback, uint32_t context, HWND parent);

    // Slot 0: the host deletes the instance; flags bit 0 frees the memory. Host thread.
    virtual void* ScalarDeletingDestructor(unsigned int flags);
    virtual void GetName(char* name);                                   // slot 1
    virtual void Start();                                               // slot 2
    virtual int Process(PinBuffer** inputs, PinBuffer** outputs, int unused);  // slot 3
    virtual void Stop();                                                // slot 4
    virtual bool GetPinName(int index, int direction, char* name);      // slot 5
    virtual int CallHost129();                                          // slot 6
    virtual int CallHost130();                                          // slot 7
    virtual int CallHost2(int a, intptr_t b);                           // slot 8
    virtual int CallHost3(int a, intptr_t b);                           // slot 9
    virtual void SetParameter(int id, void* value, int unused);        // slot 10
    virtual int GetParameter(int id, void* value);                      // slot 11
    virtual int GetPinInfo(int unused, int direction, PinBuffer* pin);  // slot 12
    virtual HWND GetWindowHandle();                                     // slot 13
    virtual int Reserved14(int);                                        // slot 14
    virtual int Reserved15(int, int, int, int, int, int, int);          // slot 15
    virtual int Reserved16(int, int);                                   // slot 16
    virtual void SaveState();                                           // slot 17
    virtual void LoadState();                                           // slot 18
    virtual void OnInfoChanged(int value, int item);                    // slot 19
    virtual void Reserved20(int, int);                                  // slot 20
    virtual void Reserved21(int, int, int);                             // slot 21
    virtual int Reserved22(int, int, int);                              // slot 22
    virtual int Reserved23(int, int, int, int, int, int, int, int, int, int, int);  // slot 23
    virtual int StepParameter(int a, int b, int id, double* value);     // slot 24
    virtual void RegisterParameters();                                  // slot 25

    // Formats one line and sends it with HOST_MESSAGE; a line over 278 characters is dropped
    // whole (returns 1). Otherwise returns the number of characters written.
    int PrintMessage(const char* format, ...);

protected:
    ~KYEffect() = default;  // not virtual: slot 0 destroys through the most derived type

public:
    // In this order after the vtable pointer, as the host sees them. The open fields get their
    // fixed values at construction (the reserved words 0); nothing in the module reads them.
    HostCallback hostCallback;
    uint32_t reserved0;
    uint32_t reserved1;
    uint32_t reserved2;
    uint8_t baseFlag;      // 0
    uint32_t hostContext;  // LoadEffect's second argument
    int32_t baseWord0;     // 0
    int32_t baseWord1;     // 0
    HWND parentWindow;     // owner of the instance's panel
    int32_t baseWord2;     // 2
};
