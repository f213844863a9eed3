// Counts heap allocations made through operator new in this test program.
#pragma once

#include <cstddef>

// Number of operator new calls since the program started.
size_t AllocationCount();

// Blocks from operator new not yet given back to operator delete.
size_t LiveAllocations();

// Counts the allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : start(AllocationCount()) {}
    size_t Allocations() const { return AllocationCount() - start; }

private:
    size_t start;
};
