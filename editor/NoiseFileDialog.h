#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The file dialog of the noise-profile "SAVE" and "LOAD" buttons: the
// framework's chooser with the platform's native dialog, listing "*.tsnoise".
// Tests derive from it and answer launch themselves, so no desktop dialog opens.
class NoiseFileDialog
{
public:
    NoiseFileDialog (const juce::String& dialogTitle, const juce::File& initialFolder);
    virtual ~NoiseFileDialog();

    // Opens the dialog with the framework's FileBrowserComponent flags and
    // returns at once; done runs later on the message thread with the chosen
    // file, or an empty file when the user cancelled. Destroying the dialog
    // drops a result that has not arrived yet.
    virtual void launch (int flags, std::function<void (const juce::File&)> done);

    const juce::String title;
    const juce::File initialLocation;

private:
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (NoiseFileDialog)
};
