#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The lookahead delay of a module that works on runs of samples: per channel
// the last `length` inputs, then room for several runs, so the delayed
// samples of a run lie side by side and the output can overwrite the input.
// The window slides back to the start of the room only when it is used up.
class RunDelay
{
public:
    void prepare (int newLength, int newNumChannels, int newLongestRun)
    {
        length = std::max (1, newLength);
        numChannels = std::max (1, newNumChannels);
        longestRun = std::max (1, newLongestRun);
        lineLength = static_cast<std::size_t> (length + runsOfRoom * longestRun);
        lines.assign (lineLength * static_cast<std::size_t> (numChannels), 0.0f);
        end = static_cast<std::size_t> (length);
    }

    void clear() noexcept
    {
        std::fill (lines.begin(), lines.end(), 0.0f);
        end = static_cast<std::size_t> (length);
    }

    int getLength() const noexcept { return length; }
    int getLongestRun() const noexcept { return longestRun; }

    // The n (<= longest run) samples of x enter channel k; returns where the n
    // samples that leave it lie, valid until the next advance.
    const float* enter (int k, const float* x, int n) noexcept
    {
        float* line = lineOf (k);
        std::copy (x, x + n, line + end);
        return line + end - length;
    }

    // Every channel's run of n samples has entered.
    void advance (int n) noexcept
    {
        end += static_cast<std::size_t> (n);
        if (end + static_cast<std::size_t> (longestRun) <= lineLength)
            return;

        for (int k = 0; k < numChannels; ++k)
        {
            float* line = lineOf (k);
            std::copy (line + end - length, line + end, line);
        }
        end = static_cast<std::size_t> (length);
    }

private:
    static constexpr int runsOfRoom = 8;

    float* lineOf (int k) noexcept { return lines.data() + static_cast<std::size_t> (k) * lineLength; }

    int length = 1;
    int numChannels = 1;
    int longestRun = 1;
    std::size_t lineLength = 1 + runsOfRoom;
    std::size_t end = 1;
    std::vector<float> lines = std::vector<float> (1 + runsOfRoom, 0.0f); // one channel until prepared
};
