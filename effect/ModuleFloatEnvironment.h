// The module's own floating-point environment for the length of a scope: every SSE and x87
// exception masked, round to nearest, x87 at 64-bit precision (Wine's start-up 0x037F), and
// with FLUSH_SUBNORMALS also FTZ and DAZ. Set at every host-facing entry point that computes,
// so results do not depend on the caller's settings and no trap reaches the caller. The
// caller's environment comes back whole when the scope ends: MXCSR, the x87 control word and
// the x87 status flags, including flags raised before the call. Scopes nest.
//
// Flags the caller had are left standing while the scope runs (they cannot trap once every
// exception is masked), unless they are pending against an unmasked x87 exception: those are
// cleared first, as loading a control word with such a flag pending would trap.
#pragma once

#include <xmmintrin.h>

#include <cstdint>

class ModuleFloatEnvironment {
public:
    enum Mode { KEEP_SUBNORMALS, FLUSH_SUBNORMALS };

    explicit ModuleFloatEnvironment(Mode mode = KEEP_SUBNORMALS)
        : savedCsr(_mm_getcsr()), savedControl(X87ControlWord()), savedStatus(X87StatusWord())
    {
        const unsigned int csr = (mode == FLUSH_SUBNORMALS ? MODULE_CSR | CSR_FTZ | CSR_DAZ : MODULE_CSR) |
                                 (savedCsr & CSR_FLAGS);
        if (csr != savedCsr)
            _mm_setcsr(csr);
        if (PendingUnmasked(savedControl, savedStatus))
            X87ClearFlags();
        if (savedControl != MODULE_CONTROL)
            X87LoadControlWord(MODULE_CONTROL);
    }

    ~ModuleFloatEnvironment()
    {
        _mm_setcsr(savedCsr);  // cheaper here than reading it first
        if (((X87StatusWord() ^ savedStatus) & STATUS_FLAGS) != 0) {
            if ((savedStatus & STATUS_FLAGS) != 0) {
                RestoreX87(savedControl, savedStatus);
                return;
            }
            X87ClearFlags();
        }
        if (savedControl != MODULE_CONTROL)
            X87LoadControlWord(savedControl);
    }

    ModuleFloatEnvironment(const ModuleFloatEnvironment&) = delete;
    ModuleFloatEnvironment& operator=(const ModuleFloatEnvironment&) = delete;

    static constexpr unsigned int MODULE_CSR = 0x1F80;  // all masked, round to nearest
    static constexpr unsigned int CSR_FTZ = 0x8000;
    static constexpr unsigned int CSR_DAZ = 0x0040;
    static constexpr unsigned int CSR_FLAGS = 0x003F;
    static constexpr uint16_t MODULE_CONTROL = 0x037F;  // all masked, 64-bit, round to nearest
    // Exception flags, stack fault, error summary and busy: what a caller can set and read.
    static constexpr uint16_t STATUS_FLAGS = 0x80FF;

private:
    // The 28-byte environment of FNSTENV and FLDENV in 32-bit protected mode.
    struct X87Environment {
        uint16_t control, reserved0;
        uint16_t status, reserved1;
        uint16_t tags, reserved2;
        uint32_t instruction;
        uint32_t codeSelectorAndOpcode;
        uint32_t operand;
        uint32_t dataSelector;
    };

    static uint16_t X87ControlWord()
    {
        uint16_t word;
        __asm__ __volatile__("fnstcw %0" : "=m"(word)::"memory");
        return word;
    }
    static uint16_t X87StatusWord()
    {
        uint16_t word;
        __asm__ __volatile__("fnstsw %0" : "=am"(word)::"memory");
        return word;
    }
    static void X87LoadControlWord(uint16_t word) { __asm__ __volatile__("fldcw %0" ::"m"(word) : "memory"); }
    static void X87ClearFlags() { __asm__ __volatile__("fnclex" ::: "memory"); }

    // A flag raised against an unmasked exception, which the next waiting x87 instruction
    // would deliver.
    static bool PendingUnmasked(uint16_t control, uint16_t status)
    {
        return (status & 0x0080) != 0 || (status & ~control & 0x003F) != 0;
    }

    // The control word and status flags given, the rest of the x87 state as it stands.
    static void RestoreX87(uint16_t control, uint16_t status)
    {
        X87Environment environment;
        __asm__ __volatile__("fnstenv %0" : "=m"(environment)::"memory");
        environment.control = control;
        environment.status = static_cast<uint16_t>((environment.status & ~STATUS_FLAGS) | (status & STATUS_FLAGS));
        __asm__ __volatile__("fldenv %0" ::"m"(environment) : "memory");
    }

    unsigned int savedCsr;
    uint16_t savedControl;
    uint16_t savedStatus;
};
