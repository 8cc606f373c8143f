#include "editor/TamsioEditor.h"

namespace
{
    const juce::String runningVersion = TAMSIO_VERSION_STRING;
}

void TamsioEditor::startAutomaticUpdateCheck()
{
    juce::WeakReference<TamsioEditor> editor (this);
    processorRef.updateChecker.startCheck (runningVersion, [editor] (bool, bool updateAvailable, juce::String, juce::String)
    {
        if (auto* open = editor.get())
            open->automaticCheckFinished (updateAvailable);
    });
}

void TamsioEditor::checkForUpdatesRequested()
{
    closeAllOverlays();

    if (updateOverlay != nullptr)
    {
        updateOverlay->setState (UpdateModalState::Checking, {}, {});
        updateOverlay->setBounds (layoutArea);
        updateOverlay->setVisible (true);
        updateOverlay->toFront (true);
    }

    // While the automatic check still runs, that check answers this request.
    juce::WeakReference<TamsioEditor> editor (this);
    processorRef.updateChecker.startCheck (runningVersion,
                                           [editor] (bool ok, bool updateAvailable, juce::String latestVersion, juce::String downloadUrl)
    {
        if (auto* open = editor.get())
            open->requestedCheckFinished (ok, updateAvailable, latestVersion, downloadUrl);
    });
}

// A failed check arrives with no update available and clears the badge.
void TamsioEditor::automaticCheckFinished (bool updateAvailable)
{
    settingsButton.setBadge (updateAvailable);
}

// The panel takes the result even when it was closed meanwhile, but is not
// shown again.
void TamsioEditor::requestedCheckFinished (bool ok, bool updateAvailable, const juce::String& latestVersion,
                                           const juce::String& downloadUrl)
{
    settingsButton.setBadge (updateAvailable);

    if (updateOverlay == nullptr)
        return;

    if (! ok)
        updateOverlay->setState (UpdateModalState::CheckFailed, {}, {});
    else if (updateAvailable)
        updateOverlay->setState (UpdateModalState::UpdateAvailable, latestVersion, downloadUrl);
    else
        updateOverlay->setState (UpdateModalState::UpToDate, latestVersion, {});
}
