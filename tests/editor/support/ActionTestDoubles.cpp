#include "tests/editor/support/ActionTestDoubles.h"

#include "tests/support/TestHelpers.h"

namespace testing_support
{
    namespace
    {
        class ScriptedNoiseDialog : public NoiseFileDialog
        {
        public:
            ScriptedNoiseDialog (const juce::String& title, const juce::File& folder, NoiseDialogScript& scriptToUse)
                : NoiseFileDialog (title, folder), script (scriptToUse)
            {
            }

            // Shows nothing and returns at once. The callback moves into the script, so it can be
            // answered even after the dialog object is gone.
            void launch (int flags, std::function<void (const juce::File&)> done) override
            {
                script.launches.push_back ({ title, initialLocation, flags, std::move (done) });
            }

        private:
            NoiseDialogScript& script;
        };
    }

    // The factory and its dialogs refer to this script, so it must stay in place and outlive them.
    std::function<std::unique_ptr<NoiseFileDialog> (const juce::String&, const juce::File&)> NoiseDialogScript::factory()
    {
        return [this] (const juce::String& title, const juce::File& folder)
        {
            return std::make_unique<ScriptedNoiseDialog> (title, folder, *this);
        };
    }

    // Does nothing without a launch or a callback. The launch stays in the list, so a second
    // answer calls the same callback again.
    void NoiseDialogScript::answer (const juce::File& chosen)
    {
        if (! launches.empty() && launches.back().done)
            launches.back().done (chosen);
    }

    juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto point = position.toFloat();
        // The press position and time equal the event's own, which makes this a single click
        // without a drag and with no modifier keys or buttons.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), point, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, now, point, now, 1, false);
    }

    void click (juce::Button& button)
    {
        // The click arrives as a message; on Windows a message another thread
        // is posting at the same moment can hide it from a look at the queue,
        // so the loop runs until the button reports the click (or is gone).
        struct ClickSeen : juce::Button::Listener
        {
            void buttonClicked (juce::Button*) override { seen = true; }
            bool seen = false;
        } clickSeen;

        // A click may delete its button, for example by closing a panel; the safe pointer then
        // turns null and the listener is not removed from a dead object.
        const juce::Component::SafePointer<juce::Button> alive (&button);
        // A disabled button ignores the click and never reports it, so waiting would only run into
        // the time limit.
        const bool enabled = button.isEnabled();
        button.addListener (&clickSeen);
        button.triggerClick();
        if (enabled)
            pumpMessagesUntil ([&] { return clickSeen.seen || alive == nullptr; });
        if (alive != nullptr)
            alive->removeListener (&clickSeen);
        runPendingMessages();
    }

    void clearPresetsFolder()
    {
        // The search stays at the top level, as deleteRecursively takes each subfolder with its
        // contents; the presets folder itself remains.
        for (const auto& entry : juce::RangedDirectoryIterator (TamsioProcessor::getPresetsFolder(), false, "*",
                                                                juce::File::findFilesAndDirectories))
            entry.getFile().deleteRecursively();
    }

    void storeEditorSize (int width, int height)
    {
        TamsioProcessor settings;
        settings.editorWidth = width;
        settings.editorHeight = height;
        settings.showTooltips = true;
        settings.saveUiSettings();
    }
}
