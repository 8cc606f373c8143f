/*
 * Runs the denoiser on each audio chunk and handles the learning, loading, clearing and storing of
 * its noise profile. The denoiser is shared between threads under denoiseLock:
 * serviceNoiseRequests and runDenoiser only try it, while the other paths wait through
 * ScopedDenoiseLock. Learning is started and stopped by request flags that serviceNoiseRequests
 * takes, or finishLearningOffAudioThread when no block has run lately. An installed profile is
 * then copied under profileDisplayLock, so the display reads it without touching the denoiser.
 */
#include "engine/TamsioProcessor.h"
#include "engine/TamsioProcessorShared.h"
#include "engine/NoiseProfileFile.h"

#include <cmath>
#include <thread>

using namespace TamsioProcessorShared;

namespace
{
    static_assert (StoredNoiseProfile::numValues == Denoiser::fftSize && NoiseProfileFile::numValues == Denoiser::fftSize,
                   "a stored profile holds one noise power per bin of the denoiser's analysis");

    constexpr int immediateLockRetries = 20;
    constexpr std::uint32_t audioIdleMs = 120;   // no block for this long: the message thread finishes a learn
    constexpr float silentLearnPeak = 1e-6f;
    constexpr float silentLearnPeakDb = -120.0f;
    constexpr float noAudioBelowDb = -95.0f;

    // The two limits meet: a peak of 1e-6 is exactly -120 dB, so the result has no jump there and
    // a zero peak never reaches the logarithm.
    float learnPeakInDb (float peak) noexcept
    {
        return peak > silentLearnPeak ? 20.0f * std::log10 (peak) : silentLearnPeakDb;
    }

    // A quiet room needs little reduction, a noisy one more: the depth a
    // learned profile suggests follows its level.
    float suggestedDepthFor (float noiseLevelDb) noexcept
    {
        // At -60 dB the depth is 18 / 55, about 0.33. The limits take over below about -65.9 dB
        // (0.22) and above about -42.3 dB (0.65).
        return static_cast<float> (juce::jlimit (0.22, 0.65, (static_cast<double> (noiseLevelDb) + 78.0) / 55.0));
    }
}

TamsioProcessor::ScopedDenoiseLock::ScopedDenoiseLock (TamsioProcessor& ownerToLock) noexcept
    : owner (ownerToLock)
{
    // The first 20 failed attempts retry at once, later ones give up the time slice. The lock is
    // not recursive, so a thread that already holds it would wait here forever.
    for (int attempt = 0; ! owner.tryLockDenoiser(); ++attempt)
        if (attempt >= immediateLockRetries)
            std::this_thread::yield();
}

TamsioProcessor::ScopedDenoiseLock::~ScopedDenoiseLock()
{
    owner.unlockDenoiser();
}

bool TamsioProcessor::tryLockDenoiser() noexcept
{
    int expected = 0;
    // The strong form does not fail spuriously, so false means the lock is held. Acquire pairs
    // with the release in unlockDenoiser, which makes the last holder's changes to the denoiser
    // visible here.
    return denoiseLock.compare_exchange_strong (expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void TamsioProcessor::unlockDenoiser() noexcept
{
    denoiseLock.exchange (0, std::memory_order_release);
}

void TamsioProcessor::setLearnState (NoiseLearnState state) noexcept
{
    noiseLearnState = static_cast<int> (state);
}

bool TamsioProcessor::audioRanRecently() const noexcept
{
    return audioRunning && juce::Time::getMillisecondCounter() - lastBlockMs <= audioIdleMs;
}

void TamsioProcessor::serviceNoiseRequests() noexcept
{
    // When the lock is taken the request flags stay set, and a later call picks them up.
    if (! tryLockDenoiser())
        return;

    if (loadedProfilePending.exchange (false) && loadedProfile.present)
    {
        denoiser.setNoiseProfile (loadedProfile.values.data(), StoredNoiseProfile::numValues);
        publishInstalledProfile();
    }

    // Start is taken before stop, so when both are waiting the learn begins and ends in this one
    // call instead of being left running.
    if (learnStartRequested.exchange (false))
    {
        denoiser.setLearning (true);
        setLearnState (NoiseLearnState::Learning);
    }

    if (learnStopRequested.exchange (false))
        completeNoiseLearning (true);

    unlockDenoiser();
}

bool TamsioProcessor::runDenoiser (juce::AudioBuffer<float>& chunk) noexcept
{
    if (! tryLockDenoiser())
    {
        denoiser.processDelayOnly (chunk);
        return false;
    }

    denoiser.setEnabled (isOn (denoiseOnParam));
    denoiser.setDepth (denoiseDepthParam->get());
    denoiser.process (chunk);

    const bool learning = denoiser.isLearning();
    if (learning)
    {
        const double seconds = static_cast<double> (denoiser.getLearnedSamples()) / juce::jmax (currentSampleRate, lowestAcceptedRate);
        learnSeconds = static_cast<float> (seconds);
        learnPeakDb = learnPeakInDb (denoiser.getLearnPeak());
    }

    unlockDenoiser();
    return learning;
}

// With denoiseLock held. Returns whether a profile was learned; the caller on
// the message thread then applies the suggested depth itself.
bool TamsioProcessor::completeNoiseLearning (bool fromAudio) noexcept
{
    // A false result means no profile came out of the learn, and the peak tells why: -100 dB
    // counts as no audio, -60 dB as an unstable signal.
    if (! denoiser.setLearning (false))
    {
        const bool noAudio = learnPeakInDb (denoiser.getLearnPeak()) < noAudioBelowDb;
        setLearnState (noAudio ? NoiseLearnState::NoAudio : NoiseLearnState::Unstable);
        return false;
    }

    publishInstalledProfile();
    suggestedDenoiseDepth = suggestedDepthFor (denoiser.getNoiseLevelDb());
    profileLearnedPending = true;
    setLearnState (NoiseLearnState::Learned);

    // Parameters must not change under the lock, so from audio the follow-up is left to the
    // message thread; finishLearningOffAudioThread calls it directly after unlocking.
    if (fromAudio)
        triggerAsyncUpdate();
    return true;
}

// With denoiseLock held: the installed profile's curve and its copy for the
// state (the spin lock is held only for the two copies).
void TamsioProcessor::publishInstalledProfile() noexcept
{
    {
        const juce::SpinLock::ScopedLockType hold (profileDisplayLock);
        profileDisplay = denoiser.getDisplayBands();
        profileForState.present = denoiser.copyProfile (profileForState.values.data()) == StoredNoiseProfile::numValues;
    }
    profileNoiseDb = denoiser.getNoiseLevelDb();
    meterReadings.hasNoiseProfile = denoiser.hasProfile();
}

// With denoiseLock held. Preparation may run on the audio thread in some
// hosts, so the display lock is only tried once.
void TamsioProcessor::publishProfileAfterPrepare() noexcept
{
    if (! denoiser.hasProfile())
        return;

    // If the display lock is busy the previous curve stays, while the level and state below are
    // still published.
    if (profileDisplayLock.tryEnter())
    {
        profileDisplay = denoiser.getDisplayBands();
        profileDisplayLock.exit();
    }
    profileNoiseDb = denoiser.getNoiseLevelDb();
    meterReadings.hasNoiseProfile = true;
    if (noiseLearnState != static_cast<int> (NoiseLearnState::Learning))
        setLearnState (NoiseLearnState::Learned);
}

void TamsioProcessor::startNoiseLearning()
{
    // An old stop request is cleared before the start is raised, or it would end the new learn at
    // once.
    learnStopRequested = false;
    learnStartRequested = true;
    setLearnState (NoiseLearnState::Learning);
    learnSeconds = 0.0f;
    learnPeakDb = -100.0f;
}

void TamsioProcessor::stopNoiseLearning()
{
    learnStopRequested = true;
    if (! audioRanRecently())
        finishLearningOffAudioThread();
}

void TamsioProcessor::finishLearningOffAudioThread()
{
    if (! learnStopRequested || audioRanRecently())
        return;

    bool learned = false;
    {
        const ScopedDenoiseLock hold (*this);
        // The exchange lets just one side finish the learn: serviceNoiseRequests may have taken
        // the stop while this thread waited for the lock.
        if (learnStopRequested.exchange (false))
        {
            // Taking the start request back also keeps a learn that was already stopped from
            // beginning with the next audio block.
            const bool startNeverTaken = learnStartRequested.exchange (false);
            if (startNeverTaken || ! denoiser.isLearning())
                setLearnState (NoiseLearnState::NoAudio);
            else
                learned = completeNoiseLearning (false);
        }
    }

    // The parameters change outside the lock, so no host callback runs while
    // the audio thread is kept from denoising.
    if (learned)
        handleAsyncUpdate();
}

bool TamsioProcessor::installStateProfile (const float* values, int count)
{
    if (! StoredNoiseProfile::areUsable (values, count))
        return false;

    const ScopedDenoiseLock hold (*this);
    // The values are also kept here and flagged as pending, so serviceNoiseRequests installs them
    // again. Until then copyProfileForState can return them even if the denoiser holds none yet.
    loadedProfile.assign (values, count);
    denoiser.setNoiseProfile (values, count);
    publishInstalledProfile();
    setLearnState (NoiseLearnState::Learned);
    loadedProfilePending = true;
    return true;
}

void TamsioProcessor::clearStateProfile()
{
    {
        const ScopedDenoiseLock hold (*this);
        denoiser.clearNoiseProfile();
        // Left set, this flag would make serviceNoiseRequests bring the cleared profile back.
        loadedProfilePending = false;
        meterReadings.hasNoiseProfile = false;
        setLearnState (NoiseLearnState::Idle);
        profileNoiseDb = -100.0f;
    }

    const juce::SpinLock::ScopedLockType hold (profileDisplayLock);
    profileDisplay.fill (-100.0f);
    profileForState.clear();
}

void TamsioProcessor::copyProfileForState (StoredNoiseProfile& destination)
{
    {
        // The display lock is released before denoiseLock is taken below. publishInstalledProfile
        // nests them the other way round, so holding both here could deadlock.
        const juce::SpinLock::ScopedLockType hold (profileDisplayLock);
        destination = profileForState;
    }
    if (destination.present)
        return;

    const ScopedDenoiseLock hold (*this);
    if (loadedProfilePending && loadedProfile.present)
        destination = loadedProfile;
    else if (denoiser.hasProfile())
        destination.present = denoiser.copyProfile (destination.values.data()) == StoredNoiseProfile::numValues;
}

bool TamsioProcessor::loadNoiseProfileFile (const juce::File& file)
{
    std::array<float, NoiseProfileFile::numValues> values;
    if (! NoiseProfileFile::read (file, values.data()) || ! installStateProfile (values.data(), NoiseProfileFile::numValues))
        return false;

    notifyHostStateChanged();
    return true;
}

bool TamsioProcessor::saveNoiseProfileFile (const juce::File& file)
{
    std::array<float, NoiseProfileFile::numValues> values;
    int count = 0;
    {
        // Only the copy is made under the lock; writing the file inside it would leave audio
        // chunks on the delay-only path for as long as the disk takes.
        const ScopedDenoiseLock hold (*this);
        count = denoiser.copyProfile (values.data());
    }

    // Before the first preparation the denoiser holds no profile values at all.
    if (count != NoiseProfileFile::numValues)
        return false;
    return NoiseProfileFile::write (file, values.data());
}

std::array<float, TamsioProcessor::profileDisplayBands> TamsioProcessor::getNoiseProfileDisplay() const
{
    const juce::SpinLock::ScopedLockType hold (profileDisplayLock);
    return profileDisplay;
}
