// The records and codes of the host boundary, as a host built apart from the effect knows them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

enum : int {
    kCall2 = 2,
    kCall3 = 3,
    kGetInfo = 11,
    kSaveChunk = 13,
    kLoadChunk = 14,
    kMessage = 16,
    kAddParameter = 27,
    kParameterChanged = 29,
    kCall129 = 129,
    kCall130 = 130,
    kBeginUpdate = 131,
    kEndUpdate = 132,
};

enum : int { kInfoBlockSize = 0, kInfoSampleRate = 1 };

// Virtual table slots of an effect instance (slot 0 is the scalar deleting destructor).
enum Slot : int {
    kSlotDestroy = 0,
    kSlotGetName = 1,
    kSlotStart = 2,
    kSlotProcess = 3,
    kSlotStop = 4,
    kSlotGetPinName = 5,
    kSlotCallHost129 = 6,
    kSlotCallHost130 = 7,
    kSlotCallHost2 = 8,
    kSlotCallHost3 = 9,
    kSlotSetParameter = 10,
    kSlotGetParameter = 11,
    kSlotGetPinInfo = 12,
    kSlotGetWindowHandle = 13,
    kSlotReserved14 = 14,
    kSlotReserved15 = 15,
    kSlotReserved16 = 16,
    kSlotSaveState = 17,
    kSlotLoadState = 18,
    kSlotOnInfoChanged = 19,
    kSlotReserved20 = 20,
    kSlotReserved21 = 21,
    kSlotReserved22 = 22,
    kSlotReserved23 = 23,
    kSlotStepParameter = 24,
    kSlotRegisterParameters = 25,
};

enum : int {
    kParamAngle = 1,
    kParamBypass = 3,
    kParamCentralFreq = 5,
    kParamQFactor = 6,
    kParamCurrentValue = 7,
    kParamHiddenValue = 8,
};

struct Pin {
    double* data;
    int32_t type;
    uint8_t flag;
    uint8_t pad[3];
    int32_t length;
    int32_t capacity;
};
static_assert(sizeof(Pin) == 20, "pin record is 20 bytes");

// The parameter descriptor that HOST_ADD_PARAMETER points to, and its control records.
constexpr size_t kParamDescSize = 300;
constexpr size_t kParamDescNameSize = 280;
constexpr size_t kParamDescKindOffset = 284;
constexpr size_t kParamDescValueSizeOffset = 288;
constexpr size_t kParamDescIdOffset = 292;
constexpr size_t kParamDescControlOffset = 296;
constexpr size_t kMaxControlSize = 572;

enum : int { kKindDouble = 7, kKindText = 8, kKindSwitch = 9 };

}  // namespace host
