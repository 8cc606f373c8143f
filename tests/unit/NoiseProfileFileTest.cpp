/*
 * Saves and loads noise profiles as files through the processor and checks what is installed, what
 * is refused and when the host is notified. A file holds 2048 floats of four bytes, low byte
 * first, 8192 bytes in all. The helpers build a profile, turn it into bytes independently of the
 * processor and write it to a temporary folder; saved() goes the other way, so a test can compare
 * bytes with bytes. The fixture gives each test its own folder, processor and notification
 * counter.
 */
#include "engine/TamsioProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/ProfileSnapshot.h"
#include "tests/support/StateChangeCounter.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
    using testing_support::ProfileSnapshot;

    constexpr int numValues = 2048;

    // The values climb from 1.0e-4 to about 3.05e-4 and are all different, so a shifted or swapped
    // entry shows up. The scale makes a second profile that cannot be mistaken for the first.
    std::vector<float> distinctProfile (float scale = 1.0f)
    {
        std::vector<float> values (numValues);
        for (int i = 0; i < numValues; ++i)
            values[static_cast<size_t> (i)] = scale * (1.0e-4f + 1.0e-7f * static_cast<float> (i));
        return values;
    }

    // For example 1.0f has the bits 0x3F800000 and becomes the bytes 00 00 80 3F. Shifting the
    // bits instead of copying the memory keeps that order on any machine. The extra bytes at the
    // end stay zero.
    juce::MemoryBlock littleEndianBytes (const std::vector<float>& values, size_t extraBytes = 0)
    {
        juce::MemoryBlock bytes (4 * values.size() + extraBytes, true);
        auto* out = static_cast<unsigned char*> (bytes.getData());
        for (size_t i = 0; i < values.size(); ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &values[i], 4);
            for (int b = 0; b < 4; ++b)
                out[4 * i + static_cast<size_t> (b)] = static_cast<unsigned char> (bits >> (8 * b));
        }
        return bytes;
    }

    class NoiseProfileFiles : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // This only picks an unused name; the folder exists after the next line.
            folder = juce::File::createTempFile ("tsnoise");
            ASSERT_TRUE (folder.createDirectory());
            processor.addListener (&notifications);
        }

        void TearDown() override
        {
            // The counter is declared after the harness and so is destroyed before it. Without
            // this call the processor would still hold a pointer to it while being destroyed
            // itself.
            processor.removeListener (&notifications);
            folder.deleteRecursively();
        }

        juce::File write (const char* name, const juce::MemoryBlock& bytes)
        {
            auto file = folder.getChildFile (name);
            // An ASSERT cannot be used here, as it returns without a value and this function
            // returns a file.
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            return file;
        }

        juce::MemoryBlock saved()
        {
            const auto file = folder.getChildFile ("saved.tsnoise");
            EXPECT_TRUE (processor.saveNoiseProfileFile (file));
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            return bytes;
        }

        NoiseLearnState state() const { return static_cast<NoiseLearnState> (processor.noiseLearnState.load()); }

        juce::File folder;
        // The harness must come before the reference, which is initialised from it.
        testing_support::ProcessorHarness harness { 1 };
        TamsioProcessor& processor = harness.processor;
        testing_support::StateChangeCounter notifications;
    };
}

TEST_F (NoiseProfileFiles, RoundTripIsByteForByte)
{
    const auto bytes = littleEndianBytes (distinctProfile());
    ASSERT_TRUE (processor.loadNoiseProfileFile (write ("profile.tsnoise", bytes)));

    EXPECT_EQ (state(), NoiseLearnState::Learned);
    EXPECT_TRUE (processor.meterReadings.hasNoiseProfile.load());
    // One load gives exactly one notification, although it changes both the learn state and the
    // profile.
    EXPECT_EQ (notifications.stateChanges, 1);
    EXPECT_EQ (saved(), bytes);
    EXPECT_EQ (notifications.stateChanges, 1) << "saving does not notify the host";

    // The state stored with the session must hold the same floats, bit for bit, as the file that
    // was loaded.
    const auto stored = ProcessorTestAccess::profileForState (processor);
    ASSERT_TRUE (stored.present);
    EXPECT_EQ (std::vector<float> (stored.values.begin(), stored.values.end()), distinctProfile());
}

// A remainder of one to three bytes after the 2048 values is ignored.
TEST_F (NoiseProfileFiles, FilesOf8192To8195BytesInstall)
{
    for (size_t extra : { 0u, 1u, 3u })
    {
        SCOPED_TRACE (extra);
        // The scales are 1, 2 and 4, so a load that returned true but kept the profile of the
        // previous round would fail the comparison.
        const auto values = distinctProfile (static_cast<float> (extra + 1));
        ASSERT_TRUE (processor.loadNoiseProfileFile (write ("profile.tsnoise", littleEndianBytes (values, extra))));
        EXPECT_EQ (saved(), littleEndianBytes (values));
    }
}

TEST_F (NoiseProfileFiles, RefusedFilesChangeNothing)
{
    ASSERT_TRUE (processor.loadNoiseProfileFile (write ("good.tsnoise", littleEndianBytes (distinctProfile()))));
    // A block runs before this snapshot and again after each refused file, so both snapshots are
    // taken at the same point of processing.
    harness.runMono (std::vector<float> (512), 512);
    const auto before = ProfileSnapshot::of (processor);
    const auto savedBefore = saved();
    const int notificationsBefore = notifications.stateChanges;

    // Only value 700 is bad and the size is right, so the content check alone has to refuse it.
    // The scale of 2 would reveal a load that installed the values ahead of the bad one.
    auto withValue = [] (float value)
    {
        auto values = distinctProfile (2.0f);
        values[700] = value;
        return littleEndianBytes (values);
    };

    struct Row { const char* what; juce::MemoryBlock bytes; };
    // The sizes lie just outside the accepted range of 8192 to 8195 bytes: 2047 values are 8188
    // bytes, or 8191 with three more, and 2049 values are 8196. A file with one value too many is
    // refused, not cut.
    const Row rows[] = {
        { "8188 bytes", littleEndianBytes (std::vector<float> (2047, 0.5f)) },
        { "8191 bytes", littleEndianBytes (std::vector<float> (2047, 0.5f), 3) },
        { "8196 bytes", littleEndianBytes (std::vector<float> (2049, 0.5f)) },
        { "3 bytes", juce::MemoryBlock (3, true) },
        { "NaN", withValue (std::numeric_limits<float>::quiet_NaN()) },
        { "infinity", withValue (std::numeric_limits<float>::infinity()) },
        { "minus infinity", withValue (-std::numeric_limits<float>::infinity()) },
        { "negative power", withValue (-1.0e-3f) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        EXPECT_FALSE (processor.loadNoiseProfileFile (write ("bad.tsnoise", row.bytes)));
        harness.runMono (std::vector<float> (512), 512);
        EXPECT_TRUE (ProfileSnapshot::of (processor) == before);
        EXPECT_EQ (saved(), savedBefore);
        EXPECT_EQ (notifications.stateChanges, notificationsBefore);
    }

    EXPECT_FALSE (processor.loadNoiseProfileFile (folder.getChildFile ("missing.tsnoise")));
    EXPECT_FALSE (processor.loadNoiseProfileFile (folder));
    EXPECT_EQ (notifications.stateChanges, notificationsBefore);
}

// The size is checked before anything is read, so a huge file costs nothing.
TEST_F (NoiseProfileFiles, HundredMegabyteFileIsRefusedUnread)
{
    const auto file = folder.getChildFile ("huge.tsnoise");
    {
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        // Seeking to the last position and writing one byte there makes the file 104857600 bytes
        // long without building that much data in memory.
        ASSERT_TRUE (stream.setPosition (100 * 1024 * 1024 - 1));
        ASSERT_TRUE (stream.writeByte (0));
    }
    ASSERT_EQ (file.getSize(), 100 * 1024 * 1024);
    const auto before = ProfileSnapshot::of (processor);

    EXPECT_FALSE (processor.loadNoiseProfileFile (file));
    EXPECT_TRUE (ProfileSnapshot::of (processor) == before);
    EXPECT_EQ (notifications.stateChanges, 0);
}

TEST_F (NoiseProfileFiles, WithoutAProfileSavesZerosThatLoadAsASilentProfile)
{
    // Saving without a profile succeeds and gives a file of the normal size, so it can be loaded
    // again like any other.
    const auto zeros = saved();
    ASSERT_EQ (zeros.getSize(), 8192u);
    EXPECT_EQ (zeros, juce::MemoryBlock (8192, true));

    ASSERT_TRUE (processor.loadNoiseProfileFile (folder.getChildFile ("saved.tsnoise")));
    EXPECT_EQ (state(), NoiseLearnState::Learned);
    // Zero power has no finite level in dB; it reads as -100. The profile still counts as learned.
    EXPECT_EQ (processor.profileNoiseDb.load(), -100.0f);
}

TEST (NoiseProfileFileUnprepared, SavingBeforeTheFirstPreparationWritesNothing)
{
    // Built directly, without the harness, so that nothing has prepared it.
    TamsioProcessor processor;
    const auto file = juce::File::createTempFile ("tsnoise");
    EXPECT_FALSE (processor.saveNoiseProfileFile (file));
    // createTempFile did not create the file, so finding it here would mean that the save had
    // written something.
    EXPECT_FALSE (file.exists());
}

TEST_F (NoiseProfileFiles, SavingReplacesTheTargetWholeAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE (processor.loadNoiseProfileFile (write ("profile.tsnoise", littleEndianBytes (distinctProfile()))));
    // The old file is larger than a profile. Writing over it in place would leave 11808 old bytes
    // behind the new 8192.
    const auto target = write ("target.tsnoise", juce::MemoryBlock (20000, true));

    ASSERT_TRUE (processor.saveNoiseProfileFile (target));
    EXPECT_EQ (target.getSize(), 8192);
    // The two files are the profile and the target. This count leaves hidden files out, the next
    // one includes them.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 2);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 2) << "no hidden temporary file is left";

    // The parent folder does not exist, so the save has to report failure.
    EXPECT_FALSE (processor.saveNoiseProfileFile (folder.getChildFile ("missing").getChildFile ("p.tsnoise")));
}

TEST_F (NoiseProfileFiles, LoadingWhileLearningInstallsAndLearningGoesOn)
{
    processor.startNoiseLearning();
    harness.runMono (testing_support::whiteNoise (24000, 0.01f), 512);

    ASSERT_TRUE (processor.loadNoiseProfileFile (write ("profile.tsnoise", littleEndianBytes (distinctProfile()))));
    // The status describes the installed profile, while the denoiser goes on collecting, so the
    // two can disagree.
    EXPECT_EQ (state(), NoiseLearnState::Learned);
    EXPECT_TRUE (ProcessorTestAccess::denoiserIsLearning (processor));

    harness.runMono (testing_support::whiteNoise (24000, 0.01f), 512);
    EXPECT_TRUE (ProcessorTestAccess::denoiserIsLearning (processor));
    // Another half second of learning has not touched the loaded profile.
    EXPECT_EQ (saved(), littleEndianBytes (distinctProfile()));
}
