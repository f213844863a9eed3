// Creating an instance when memory runs out: LoadEffect hands the host a null pointer instead
// of an exception. Memory is made to run out by reserving the process's free address space,
// all but a region of a chosen size, while the instance is built.
#include "ModuleFixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <vector>

namespace {

// Reserves all free address space but one region of `room` bytes while it lives.
class AddressSpaceFull {
public:
    explicit AddressSpaceFull(size_t room)
    {
        regions.reserve(8192);
        void* kept = room ? VirtualAlloc(nullptr, room, MEM_RESERVE, PAGE_NOACCESS) : nullptr;
        for (size_t size = size_t{1} << 30; size >= GRANULE; size /= 2) {
            while (regions.size() < regions.capacity()) {
                void* region = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
                if (!region)
                    break;
                regions.push_back(region);
            }
        }
        if (kept)
            VirtualFree(kept, 0, MEM_RELEASE);
    }
    ~AddressSpaceFull()
    {
        for (void* region : regions)
            VirtualFree(region, 0, MEM_RELEASE);
    }
    AddressSpaceFull(const AddressSpaceFull&) = delete;
    AddressSpaceFull& operator=(const AddressSpaceFull&) = delete;

    static constexpr size_t GRANULE = 64 * 1024;

private:
    std::vector<void*> regions;
};

// A host that answers without allocating anything of its own.
int __cdecl QuietHost(void*, int code, int a, intptr_t)
{
    return code == host::kGetInfo && a == host::kInfoSampleRate ? 48000 : 0;
}

// Room from none up to well past what the instance itself takes (about 0.7 MB).
constexpr int ROOM_STEPS = 40;

class LoadEffectFailure : public ModuleFixture {};

TEST_F(LoadEffectFailure, NullInsteadOfAnExceptionAndLaterLoadsWork)
{
    int failures = 0;
    for (int step = 0; step < ROOM_STEPS; ++step) {
        void* effect = nullptr;
        {
            AddressSpaceFull full(step * AddressSpaceFull::GRANULE);
            effect = module->loadEffect(reinterpret_cast<void*>(&QuietHost), 0, nullptr);
            if (effect)
                module->unloadEffect(effect);
        }
        failures += effect ? 0 : 1;
    }
    EXPECT_GT(failures, 0);

    void* effect = module->loadEffect(reinterpret_cast<void*>(&QuietHost), 0, nullptr);
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(1, module->unloadEffect(effect));
}

}  // namespace
