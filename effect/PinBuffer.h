// One pin's block as it crosses the host boundary (host memory, 32-bit layout).
#pragma once

#include <cstddef>
#include <cstdint>

struct PinBuffer {
    double* data;      // the block's samples
    int32_t type;      // GetPinInfo writes 2
    uint8_t flag;      // GetPinInfo writes 1
    uint8_t unused[3];
    int32_t length;    // samples in this call
    int32_t capacity;  // GetPinInfo writes the block length; never read
};

static_assert(offsetof(PinBuffer, data) == 0, "PinBuffer.data");
static_assert(offsetof(PinBuffer, type) == 4, "PinBuffer.type");
static_assert(offsetof(PinBuffer, flag) == 8, "PinBuffer.flag");
static_assert(offsetof(PinBuffer, length) == 12, "PinBuffer.length");
static_assert(offsetof(PinBuffer, capacity) == 16, "PinBuffer.capacity");
static_assert(sizeof(PinBuffer) == 20, "PinBuffer size");
