/*
 * Reduces pixels to a small palette by median cut and matches colours against a palette.
 * MedianCutPalette collapses the pixels into distinct colours with counts, splits one box of
 * colours at a time, then averages each box into one entry. Boxes are never empty, which Mean
 * needs for its division. NearestEntry is an independent linear search over the palette it is
 * given.
 */
#include "ColourQuantiser.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

struct Weighted {
    Rgb colour;
    long count;
};

using Box = std::vector<Weighted>;

int ChannelOf(Rgb c, int channel)
{
    return channel == 0 ? c.r : channel == 1 ? c.g : c.b;
}

// The channel with the widest range in the box, and that range.
std::pair<int, int> WidestChannel(const Box& box)
{
    int best = 0;
    // Below any real range, so a box of one colour still yields channel 0. On equal ranges the
    // earlier channel wins.
    int bestRange = -1;
    for (int channel = 0; channel < 3; ++channel) {
        int low = 255, high = 0;
        for (const Weighted& w : box) {
            low = std::min(low, ChannelOf(w.colour, channel));
            high = std::max(high, ChannelOf(w.colour, channel));
        }
        if (high - low > bestRange) {
            best = channel;
            bestRange = high - low;
        }
    }
    return {best, bestRange};
}

// Average weighted by pixel count, rounded to nearest: value 10 on three pixels and 20 on one give
// 12.5, stored as 13.
Rgb Mean(const Box& box)
{
    double r = 0, g = 0, b = 0, total = 0;
    for (const Weighted& w : box) {
        r += w.colour.r * static_cast<double>(w.count);
        g += w.colour.g * static_cast<double>(w.count);
        b += w.colour.b * static_cast<double>(w.count);
        total += static_cast<double>(w.count);
    }
    return Rgb{static_cast<std::uint8_t>(r / total + 0.5), static_cast<std::uint8_t>(g / total + 0.5),
               static_cast<std::uint8_t>(b / total + 0.5)};
}

}  // namespace

std::vector<Rgb> MedianCutPalette(const std::vector<Rgb>& pixels, int maxColours)
{
    // The map's sorted keys make the result independent of the order in which the pixels arrive.
    std::map<std::tuple<int, int, int>, long> counts;
    for (Rgb p : pixels) {
        ++counts[{p.r, p.g, p.b}];
    }
    Box all;
    for (const auto& [key, count] : counts) {
        all.push_back({Rgb{static_cast<std::uint8_t>(std::get<0>(key)), static_cast<std::uint8_t>(std::get<1>(key)),
                           static_cast<std::uint8_t>(std::get<2>(key))},
                       count});
    }
    std::vector<Box> boxes;
    // With no pixels there is no box, the loop below breaks at once and the palette comes back
    // empty.
    if (!all.empty()) {
        boxes.push_back(all);
    }
    while (static_cast<int>(boxes.size()) < maxColours) {
        // Split the box whose widest channel, weighted by its pixel count, spans most.
        int chosen = -1;
        double chosenScore = 0.0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // A box of one colour can't be split. Once every box is like that, chosen stays -1 and
            // the palette ends up shorter than maxColours, with each colour exact.
            if (boxes[i].size() < 2) {
                continue;
            }
            long pixelsInBox = 0;
            for (const Weighted& w : boxes[i]) {
                pixelsInBox += w.count;
            }
            const double score = static_cast<double>(WidestChannel(boxes[i]).second) * pixelsInBox;
            if (chosen < 0 || score > chosenScore) {
                chosen = static_cast<int>(i);
                chosenScore = score;
            }
        }
        if (chosen < 0) {
            break;
        }
        Box& box = boxes[chosen];
        const int channel = WidestChannel(box).first;
        std::stable_sort(box.begin(), box.end(), [channel](const Weighted& a, const Weighted& b) {
            return ChannelOf(a.colour, channel) < ChannelOf(b.colour, channel);
        });
        long total = 0;
        for (const Weighted& w : box) {
            total += w.count;
        }
        long running = 0;
        std::size_t split = 1;
        // Cuts after the entry where the running count reaches half the pixels. Counts 5, 1, 2
        // split after the first entry. Counts 1, 1, 6 never reach half before the loop ends and
        // split after the second. Leaving out the last entry keeps the upper part non-empty.
        for (std::size_t i = 0; i + 1 < box.size(); ++i) {
            running += box[i].count;
            split = i + 1;
            if (2 * running >= total) {
                break;
            }
        }
        // The upper part must be copied out before resize drops it. The push_back may move the
        // boxes, so the reference box must not be used after it.
        Box upper(box.begin() + static_cast<long>(split), box.end());
        box.resize(split);
        boxes.push_back(std::move(upper));
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes) {
        palette.push_back(Mean(box));
    }
    return palette;
}

int NearestEntry(const std::vector<Rgb>& palette, Rgb colour)
{
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = palette[i].r - colour.r;
        const long dg = palette[i].g - colour.g;
        const long db = palette[i].b - colour.b;
        // Squared distance weighted by channel: a difference of 10 costs 400 in green, 200 in red
        // and 100 in blue. Ties keep the lowest index.
        const long distance = 2 * dr * dr + 4 * dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}
