// The records that describe a parameter to the host: a descriptor and, for numbers and
// switches, a control record. They cross the boundary in memory: 32-bit little-endian words,
// 8-byte doubles, 4-byte pointers, at fixed offsets.
#pragma once

#include <cstddef>
#include <cstdint>

enum ParamValueKind : int32_t {
    PARAM_KIND_DOUBLE = 7,  // a double; control record ParamRange
    PARAM_KIND_TEXT = 8,    // a zero-ended text; no control record
    PARAM_KIND_SWITCH = 9,  // one byte; control record ParamSwitch
};

enum ControlKind : int32_t {
    CONTROL_KIND_RANGE = 1,
    CONTROL_KIND_SWITCH = 4,
};

constexpr int PARAM_NAME_FIELD = 280;
constexpr int32_t PARAM_TEXT_SIZE = 512;  // "Current Value": 511 characters and the ending zero

struct ParamDesc {
    char name[PARAM_NAME_FIELD];
    uint8_t flag;  // 0 for the read-only text, 1 otherwise
    uint8_t reserved[3];
    int32_t valueKind;
    int32_t valueSize;
    int32_t id;
    void* control;  // ParamRange, ParamSwitch or null
};

struct ParamRange {
    int32_t controlKind;
    int32_t recordSize;
    uint8_t rangeFlag;
    uint8_t reserved[7];
    double maximum;  // the maximum stands before the minimum
    double minimum;
};

struct ParamSwitch {
    int32_t controlKind;
    int32_t recordSize;
    char onLabel[PARAM_NAME_FIELD];
    char offLabel[PARAM_NAME_FIELD];
    uint8_t reserved[4];
};

static_assert(sizeof(void*) == 4, "the records hold 4-byte pointers");

static_assert(offsetof(ParamDesc, name) == 0, "ParamDesc layout");
static_assert(offsetof(ParamDesc, flag) == 280, "ParamDesc layout");
static_assert(offsetof(ParamDesc, reserved) == 281, "ParamDesc layout");
static_assert(offsetof(ParamDesc, valueKind) == 284, "ParamDesc layout");
static_assert(offsetof(ParamDesc, valueSize) == 288, "ParamDesc layout");
static_assert(offsetof(ParamDesc, id) == 292, "ParamDesc layout");
static_assert(offsetof(ParamDesc, control) == 296, "ParamDesc layout");
static_assert(sizeof(ParamDesc) == 300, "ParamDesc is 300 bytes");

static_assert(offsetof(ParamRange, controlKind) == 0, "ParamRange layout");
static_assert(offsetof(ParamRange, recordSize) == 4, "ParamRange layout");
static_assert(offsetof(ParamRange, rangeFlag) == 8, "ParamRange layout");
static_assert(offsetof(ParamRange, reserved) == 9, "ParamRange layout");
static_assert(offsetof(ParamRange, maximum) == 16, "ParamRange layout");
static_assert(offsetof(ParamRange, minimum) == 24, "ParamRange layout");
static_assert(sizeof(ParamRange) == 32, "ParamRange is 32 bytes");

static_assert(offsetof(ParamSwitch, controlKind) == 0, "ParamSwitch layout");
static_assert(offsetof(ParamSwitch, recordSize) == 4, "ParamSwitch layout");
static_assert(offsetof(ParamSwitch, onLabel) == 8, "ParamSwitch layout");
static_assert(offsetof(ParamSwitch, offLabel) == 288, "ParamSwitch layout");
static_assert(offsetof(ParamSwitch, reserved) == 568, "ParamSwitch layout");
static_assert(sizeof(ParamSwitch) == 572, "ParamSwitch is 572 bytes");
