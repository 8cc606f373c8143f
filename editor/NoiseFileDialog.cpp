/*
 * Opens a file chooser and hands its result to a callback; the chooser is a member because it must
 * outlive launch.
 */
#include "editor/NoiseFileDialog.h"

NoiseFileDialog::NoiseFileDialog (const juce::String& dialogTitle, const juce::File& initialFolder)
    : title (dialogTitle), initialLocation (initialFolder)
{
}

NoiseFileDialog::~NoiseFileDialog() = default;

void NoiseFileDialog::launch (int flags, std::function<void (const juce::File&)> done)
{
    // The last arguments ask for the native dialog, files-only packages and no parent.
    chooser = std::make_unique<juce::FileChooser> (title, initialLocation, "*.tsnoise", true, false, nullptr);
    chooser->launchAsync (flags, [done = std::move (done)] (const juce::FileChooser& finished)
    {
        if (done)
            done (finished.getResult());
    });
}
