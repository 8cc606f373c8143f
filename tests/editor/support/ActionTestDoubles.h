#pragma once

#include "editor/NoiseFileDialog.h"
#include "editor/UrlLauncher.h"
#include "engine/TamsioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace testing_support
{
    // Records what the editor would have opened instead of starting the opener.
    class RecordingUrlLauncher : public UrlLauncher
    {
    public:
        std::vector<juce::StringArray>& launches;

        explicit RecordingUrlLauncher (std::vector<juce::StringArray>& record) : launches (record) {}

    protected:
        bool startOpener (const juce::StringArray& arguments) override
        {
            launches.push_back (arguments);
            return true;
        }
    };

    // The noise-profile dialogs as a test answers them: each launch is kept
    // with its title, folder and flags until the test gives the answer.
    struct NoiseDialogScript
    {
        struct Launch
        {
            juce::String title;
            juce::File folder;
            int flags = 0;
            std::function<void (const juce::File&)> done;
        };

        std::vector<Launch> launches;

        std::function<std::unique_ptr<NoiseFileDialog> (const juce::String&, const juce::File&)> factory();

        // Answers the newest dialog as the user would: a file, or an empty file for Cancel.
        void answer (const juce::File& chosen);
    };

    // A mouse event at a point of a component, as a press or move delivers it.
    juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position);

    // Clicks a button the way a user's click reaches it, and lets the click run.
    void click (juce::Button& button);

    // Removes every file in the presets folder, so each test starts without user presets.
    void clearPresetsFolder();

    // Stores the window size the next editor opens at (hover tips on), as the
    // settings panel would; a test that changes the size leaves it for the next.
    void storeEditorSize (int width, int height);
}
