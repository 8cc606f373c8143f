/*
 * Feeds damaged saved states to a TamsioProcessor and checks that each one is either applied with
 * sane values or refused with nothing changed, and that no single allocation grows out of
 * proportion. The loop takes valid seed blobs in turn, mutates a copy, plants an undo step and
 * restores the result. Whether that step survives tells which outcome to check. One processor
 * serves the whole run, so what an applied blob leaves behind is the starting point for the next
 * attempt.
 */
#include "AllocationWatch.h"

#include "engine/TamsioProcessor.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using testing_support::stateOf;

namespace
{
    // Far above anything a state of a few kilobytes needs, far below what a
    // byte count taken on trust would ask for.
    constexpr std::size_t allocationLimit = 4 * 1024 * 1024;

    using Bytes = std::vector<unsigned char>;

    // The braces pick the vector's range constructor, as pointers cannot be byte elements. The
    // result is a copy that outlives the block.
    Bytes bytesOf (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const unsigned char*> (block.getData());
        return { data, data + block.getSize() };
    }

    // copyXmlToBinary frames the text with a four-byte marker, a four-byte length and a closing
    // zero byte. The mutator relies on that layout.
    Bytes blobOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (xml, blob);
        return bytesOf (blob);
    }

    // Valid blobs to start from: the defaults, moved parameters with an odd
    // preset name and a profile, and parameters alone.
    std::vector<Bytes> seedBlobs()
    {
        std::vector<Bytes> seeds;

        TamsioProcessor processor;
        seeds.push_back (bytesOf (stateOf (processor)));

        // Starts from the processor's own output, so the second seed carries the same parameters
        // as the first.
        auto xml = juce::AudioProcessor::getXmlFromBinary (seeds[0].data(), static_cast<int> (seeds[0].size()));
        // 2048 floats of four bytes make 8192 bytes, the count that toBase64Encoding writes before
        // the dot. The values cycle from 1.0e-7 to 9.7e-6, all finite and above zero.
        std::vector<float> profile (2048);
        for (size_t i = 0; i < profile.size(); ++i)
            profile[i] = 1.0e-7f * static_cast<float> (i % 97 + 1);
        xml->setAttribute ("noiseProfile", juce::MemoryBlock (profile.data(), profile.size() * 4).toBase64Encoding());
        xml->setAttribute ("noiseProfileValid", true);
        xml->setAttribute ("currentPresetName", juce::CharPointer_UTF8 ("Caf\xc3\xa9 <\"&'> \xe2\x82\xac"));
        // Halving and adding 0.25 turns 0 into 0.25 and 1 into 0.75; only 0.5 stays as it was.
        for (auto* param : xml->getChildIterator())
            param->setAttribute ("value", param->getDoubleAttribute ("value") * 0.5 + 0.25);
        seeds.push_back (blobOf (*xml));

        juce::XmlElement parametersOnly ("PARAMETERS");
        for (const auto* id : { "eqHpfHz", "levelMode", "masterActive" })
        {
            auto* param = parametersOnly.createNewChildElement ("PARAM");
            param->setAttribute ("id", id);
            param->setAttribute ("value", 1.0);
        }
        seeds.push_back (blobOf (parametersOnly));
        return seeds;
    }

    // Fragments to drop into a blob: entity and character references, unbalanced markup, byte
    // counts that do not fit the profile, non-finite or empty values and broken UTF-8. They are
    // measured with strlen, so an entry cannot contain a zero byte.
    const char* const dictionary[] = {
        "<!DOCTYPE a [<!ENTITY b \"&xb;\">]>", "&b;", "&#x110000;", "&#0;", "&#xD800;", "&amp;", "&lt",
        "<![CDATA[", "]]>", "<!--", "-->", "<?", "?>", "<PARAMETERS>", "</PARAMETERS>", "<PARAM ", "/>", "\"", "'",
        " noiseProfile=\"2000000000.", " noiseProfile=\"-1.", " noiseProfile=\"8192.", " noiseProfileValid=\"1\"",
        " value=\"nan\"", " value=\"inf\"", " value=\"-1e39\"", " value=\"\"", " id=\"eqHpfHz\"", " id=\"\"",
        "\xc3", "\xf0\x9f", "\xed\xa0\x80", "\xff", "\x80",
    };

    // One generator drives every choice, so adding, removing or reordering a draw changes all the
    // mutations after it for the same seed.
    class Mutator
    {
    public:
        explicit Mutator (unsigned seed) : random (seed) {}

        // Works on its own copy, leaving the seeds intact for later rounds. After one to four
        // steps, a blob of more than 9 bytes gets a fitting length three times in four. The 9 are
        // the eight header bytes and the closing zero, so 109 bytes give a length of 100.
        Bytes mutate (Bytes blob)
        {
            const int steps = pick (1, 4);
            for (int step = 0; step < steps; ++step)
                mutateOnce (blob);

            // Most mutations should reach the XML parser, not stop at the length.
            if (blob.size() > 9 && pick (0, 3) != 0)
                writeLength (blob, static_cast<juce::uint32> (blob.size() - 9));
            return blob;
        }

    private:
        std::mt19937 random;

        int pick (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }
        // Gives 0 for an empty blob, which is no valid index, so callers that read or write a byte
        // check for empty first.
        size_t position (const Bytes& blob) { return blob.empty() ? 0 : static_cast<size_t> (pick (0, static_cast<int> (blob.size()) - 1)); }

        // Writes bytes 4 to 7, lowest byte first: 0x1234 becomes 34 12 00 00. The blob must hold
        // at least 8 bytes.
        static void writeLength (Bytes& blob, juce::uint32 length)
        {
            for (int i = 0; i < 4; ++i)
                blob[static_cast<size_t> (4 + i)] = static_cast<unsigned char> (length >> (8 * i));
        }

        void insert (Bytes& blob, const Bytes& what)
        {
            const auto at = blob.empty() ? 0 : position (blob);
            blob.insert (blob.begin() + static_cast<std::ptrdiff_t> (at), what.begin(), what.end());
        }

        void mutateOnce (Bytes& blob)
        {
            switch (pick (0, 8))
            {
                case 0:
                    if (! blob.empty())
                        blob[position (blob)] ^= static_cast<unsigned char> (1 << pick (0, 7));
                    break;
                case 1:
                    // The literal has eleven characters and index 11 is its closing zero, so a
                    // zero byte is twice as likely as any other entry.
                    if (! blob.empty())
                        blob[position (blob)] = static_cast<unsigned char> ("\0\xff<>\"&./\x80\xc3="[pick (0, 11)]);
                    break;
                case 2:
                    if (! blob.empty())
                    {
                        const auto from = position (blob);
                        // Clipped at the end: from 90 in a blob of 100, a draw of 64 removes only
                        // 10 bytes.
                        const auto to = std::min (blob.size(), from + static_cast<size_t> (pick (1, 64)));
                        blob.erase (blob.begin() + static_cast<std::ptrdiff_t> (from), blob.begin() + static_cast<std::ptrdiff_t> (to));
                    }
                    break;
                case 3:
                    if (! blob.empty())
                    {
                        const auto from = position (blob);
                        const auto to = std::min (blob.size(), from + static_cast<size_t> (pick (1, 256)));
                        // The piece is copied out first, because inserting a vector's own range
                        // into itself would read through iterators the insertion invalidates.
                        insert (blob, Bytes (blob.begin() + static_cast<std::ptrdiff_t> (from), blob.begin() + static_cast<std::ptrdiff_t> (to)));
                    }
                    break;
                case 4:
                    // The new size is at most one less than the old, so a non-empty blob always
                    // loses something and may become empty.
                    blob.resize (position (blob));
                    break;
                case 5:
                    if (blob.size() >= 8)
                    {
                        // Covers lengths that are too short, longer than the data, and negative
                        // when read as signed.
                        const juce::uint32 lengths[] = { 0, 1, 8, static_cast<juce::uint32> (blob.size()), 0x7fffffff,
                                                         0x80000000, 0xffffffff, static_cast<juce::uint32> (random()) };
                        writeLength (blob, lengths[pick (0, 7)]);
                    }
                    break;
                case 6:
                    // Hits the marker in the first four bytes, which decides whether the blob is
                    // recognised at all.
                    if (blob.size() >= 4)
                        blob[static_cast<size_t> (pick (0, 3))] = static_cast<unsigned char> (random());
                    break;
                case 7:
                {
                    const char* raw = dictionary[pick (0, static_cast<int> (std::size (dictionary)) - 1)];
                    insert (blob, Bytes (raw, raw + std::strlen (raw)));
                    break;
                }
                default:
                {
                    // A new byte count in front of the profile's characters.
                    static const char key[] = "noiseProfile=\"";
                    // The key's closing zero is left out of the search. A blob without the
                    // attribute stays as it is.
                    const auto found = std::search (blob.begin(), blob.end(), key, key + sizeof (key) - 1);
                    if (found == blob.end())
                        break;
                    auto digits = found + static_cast<std::ptrdiff_t> (sizeof (key) - 1);
                    // If no dot follows, this is the end of the blob, and the erase below takes
                    // everything after the quote.
                    auto dot = std::find (digits, blob.end(), '.');
                    // 8192 is the true count, 8188 and 8196 are one float less and one more, and
                    // the twenty-digit entry does not fit 64 bits.
                    const juce::String counts[] = { "8192", "8188", "8196", "0", "-1", "2000000000", "99999999999999999999",
                                                    juce::String (static_cast<juce::int64> (random())) };
                    const auto count = counts[pick (0, 7)].toStdString();
                    blob.erase (digits, dot);
                    blob.insert (digits, count.begin(), count.end());
                    break;
                }
            }
        }
    };

    // A restore that applies clears the undo history; one that is refused
    // leaves it, so a step made before each attempt tells which happened.
    void makeUndoStep (TamsioProcessor& processor)
    {
        auto* trim = processor.valueTreeState.getParameter ("outputTrim");
        // The target always differs from the current value, so there is a real change to record.
        // copyState is called for its side effect: it flushes the parameter into the tree, and so
        // into the undo history, without waiting for a timer.
        trim->setValueNotifyingHost (trim->getValue() > 0.5f ? 0.25f : 0.75f);
        processor.valueTreeState.copyState();
    }

    // A failed ASSERT leaves only this function, so the fuzz loop carries on with its next
    // iteration.
    void expectSane (TamsioProcessor& processor, const Bytes& blob)
    {
        for (auto* parameter : processor.getParameters())
        {
            const float value = parameter->getValue();
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f)
                << parameter->getName (64) << " is " << value << " after a blob of " << blob.size() << " bytes";
        }
        const int learnState = processor.noiseLearnState;
        ASSERT_TRUE (learnState == 0 || learnState == 2);

        // What an applied blob leaves behind saves and restores to the same
        // values. (The framework may rearrange an odd parameter tree, so the
        // bytes themselves need not repeat.)
        const auto values = testing_support::allParameterValues (processor);
        // Name and values are read before the restore below, which overwrites them.
        const auto name = processor.currentPresetName;
        const auto saved = stateOf (processor);
        processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_EQ (testing_support::allParameterValues (processor), values);
        ASSERT_EQ (processor.currentPresetName, name);
        ASSERT_EQ (processor.noiseLearnState, learnState);
    }

    void fuzz (unsigned seed, int iterations)
    {
        const auto seeds = seedBlobs();
        Mutator mutator (seed);
        TamsioProcessor processor;
        int applied = 0;

        for (int iteration = 0; iteration < iterations; ++iteration)
        {
            // The three seeds take turns, so iteration 4 mutates the second one.
            const auto blob = mutator.mutate (seeds[static_cast<size_t> (iteration) % seeds.size()]);
            makeUndoStep (processor);
            // Taken after the undo step, which itself moves the trim; an earlier copy would differ
            // even when the blob is refused.
            const auto before = stateOf (processor);

            // Reset just before the restore and read just after it, so allocations made by the
            // test itself do not count.
            testing_support::AllocationWatch::reset();
            processor.setStateInformation (blob.data(), static_cast<int> (blob.size()));
            const auto largest = testing_support::AllocationWatch::largestRequest();
            ASSERT_LT (largest, allocationLimit) << "iteration " << iteration << " of seed " << seed;

            if (processor.undoManager.canUndo())
            {
                ASSERT_EQ (stateOf (processor), before) << "a refused blob changed the state, iteration " << iteration;
            }
            else
            {
                ++applied;
                expectSane (processor, blob);
            }
        }

        // Both outcomes must be exercised for the run to mean anything.
        EXPECT_GT (applied, iterations / 20);
        // With 15000 iterations, more than 750 and fewer than 14250 blobs must apply.
        EXPECT_LT (applied, iterations - iterations / 20);
    }
}

TEST (PluginStateFuzz, MutatedBlobsNeverCrashAllocateWildlyOrHalfApply_Seed1) { fuzz (1, 15000); }
TEST (PluginStateFuzz, MutatedBlobsNeverCrashAllocateWildlyOrHalfApply_Seed2) { fuzz (2, 15000); }
TEST (PluginStateFuzz, MutatedBlobsNeverCrashAllocateWildlyOrHalfApply_Seed3) { fuzz (3, 15000); }

// Guards the limit check above: if the watch missed large requests, the fuzz tests would pass
// without testing it.
TEST (PluginStateFuzz, TheWatchSeesALargeRequest)
{
    using testing_support::AllocationWatch;

    AllocationWatch::reset();
    // Called directly, since a new-expression whose result goes unused may be elided.
    auto* large = ::operator new (allocationLimit + 1);
    ::operator delete (large);
    EXPECT_GT (AllocationWatch::largestRequest(), allocationLimit);

    if (AllocationWatch::watchesMalloc())
    {
        // Without this second reset, the earlier operator new request would satisfy the check even
        // if malloc went unseen.
        AllocationWatch::reset();
        juce::MemoryBlock block (allocationLimit + 1, true);
        EXPECT_GT (AllocationWatch::largestRequest(), allocationLimit);
    }
}
