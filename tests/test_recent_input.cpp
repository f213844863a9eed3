// The ring of recent input on its own: after every block, whatever the block lengths and however
// often it has wrapped, read oldest to newest it holds the input's last RECENT_INPUT_LENGTH
// samples, with silence before the first block.
#include "RecentInput.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// The ring's contents, oldest first.
std::vector<double> Contents(const RecentInput& ring)
{
    std::vector<double> samples(ring.Older(), ring.Older() + ring.OlderCount());
    samples.insert(samples.end(), ring.Newer(), ring.Newer() + ring.NewerCount());
    return samples;
}

// The last RECENT_INPUT_LENGTH samples of input[0..end), silence before input[0].
std::vector<double> LastOf(const std::vector<double>& input, size_t end)
{
    std::vector<double> expected(RECENT_INPUT_LENGTH, 0.0);
    const size_t kept = std::min<size_t>(end, RECENT_INPUT_LENGTH);
    std::copy(input.begin() + (end - kept), input.begin() + end, expected.end() - kept);
    return expected;
}

struct RingCase {
    const char* name;
    std::vector<int> blocks;  // cycled through
};

void PrintTo(const RingCase& c, std::ostream* out) { *out << c.name; }

class RecentInputRing : public testing::TestWithParam<RingCase> {};

TEST_P(RecentInputRing, HoldsTheLastSamplesOldestFirst)
{
    const std::vector<int>& blocks = GetParam().blocks;
    // Long enough for the ring to wrap at least twice after its first fill, whatever the block.
    const size_t total = 3 * RECENT_INPUT_LENGTH + 2 * *std::max_element(blocks.begin(), blocks.end());
    const std::vector<double> input = Noise(total, 31);
    auto ring = std::make_unique<RecentInput>();
    ring->Clear();
    ASSERT_EQ(Contents(*ring), LastOf(input, 0));
    size_t at = 0;
    for (size_t b = 0; at < total; ++b) {
        const int n = static_cast<int>(std::min<size_t>(blocks[b % blocks.size()], total - at));
        ring->Append(input.data() + at, n);
        at += n;
        ASSERT_EQ(Contents(*ring), LastOf(input, at)) << "after " << at << " samples";
    }
}

INSTANTIATE_TEST_SUITE_P(BlockLengths, RecentInputRing,
                         testing::Values(RingCase{"One", {1}}, RingCase{"Uneven441", {441}},
                                         RingCase{"OneBelowTheRing", {8191}}, RingCase{"TheRing", {8192}},
                                         RingCase{"OneAboveTheRing", {8193}}, RingCase{"Long20000", {20000}},
                                         RingCase{"Mixed", {441, 8191, 1, 8193, 7, 0, 20000, 8192, 5000}}),
                         [](const testing::TestParamInfo<RingCase>& info) { return info.param.name; });

}  // namespace
