#include "editor/TamsioEditor.h"

#include "editor/HostKeyboard.h"
#include "editor/controls/PresetAccentColour.h"
#include "engine/PresetFileName.h"

namespace
{
    constexpr int saveResult = 1;
    constexpr int replaceResult = 1;
    constexpr int cancelResult = 0;
}

void TamsioEditor::createPanels()
{
    installHeaderActions();

    presetOverlay = std::make_unique<PresetPopoverOverlay> (
        processorRef,
        [this] (const juce::String& name) { presetTrigger.setLabel (name, presetAccentColour (name)); },
        [this] { showSaveUserPresetDialog(); },
        [this] { closeAllOverlays(); });

    settingsOverlay = std::make_unique<SettingsPopoverOverlay> (
        [this] (int width, int height) { windowSizeChosen (width, height); },
        [this] { openPresetsFolder(); },
        [this] { resetAllToInit(); },
        [this] { toggleFineTuneMode(); },
        [this] { toggleHoverTips(); },
        [this] { checkForUpdatesRequested(); },
        [this] { closeAllOverlays(); });

    aboutOverlay = std::make_unique<AboutPopoverOverlay> ([this] { closeAllOverlays(); });
    aboutOverlay->onOpenLink = [this] (const juce::URL& link) { openLink (link); };

    updateOverlay = std::make_unique<UpdateModalOverlay> ([this] { closeAllOverlays(); });
    updateOverlay->onOpenLink = [this] (const juce::URL& link) { openLink (link); };

    for (juce::Component* panel : { static_cast<juce::Component*> (presetOverlay.get()),
                                    static_cast<juce::Component*> (settingsOverlay.get()),
                                    static_cast<juce::Component*> (aboutOverlay.get()),
                                    static_cast<juce::Component*> (updateOverlay.get()) })
        addChildComponent (panel);
}

// The two header buttons that open panels; the others get their handlers with the header.
void TamsioEditor::installHeaderActions()
{
    presetTrigger.onClick = [this] { togglePresetLibrary(); };
    settingsButton.onClick = [this] { toggleSettingsPanel(); };
}

void TamsioEditor::closeAllOverlays()
{
    for (juce::Component* panel : { static_cast<juce::Component*> (presetOverlay.get()),
                                    static_cast<juce::Component*> (settingsOverlay.get()),
                                    static_cast<juce::Component*> (aboutOverlay.get()),
                                    static_cast<juce::Component*> (updateOverlay.get()) })
        if (panel != nullptr)
            panel->setVisible (false);

    presetTrigger.open = false;
    presetTrigger.repaint();
}

// Every panel covers the whole editor. A second click on the button that
// opened a panel closes it; any other panel closes first. False when there is
// nothing more to do.
bool TamsioEditor::prepareToOpen (juce::Component* panel)
{
    const bool wasOpen = panel != nullptr && panel->isVisible();
    closeAllOverlays();
    if (wasOpen || panel == nullptr)
        return false;

    panel->setBounds (layoutArea);
    return true;
}

void TamsioEditor::showPanel (juce::Component& panel)
{
    HostKeyboard::keepFocusAwayFrom (panel);
    panel.setVisible (true);
    panel.toFront (true);
}

void TamsioEditor::togglePresetLibrary()
{
    if (! prepareToOpen (presetOverlay.get()))
        return;

    presetOverlay->showAt (presetBlockArea);
    showPanel (*presetOverlay);
    presetTrigger.open = true;
    presetTrigger.repaint();
}

void TamsioEditor::toggleSettingsPanel()
{
    if (! prepareToOpen (settingsOverlay.get()))
        return;

    refreshSettingsPanel();
    showPanel (*settingsOverlay);
}

void TamsioEditor::refreshSettingsPanel()
{
    settingsOverlay->showAt (settingsButton.getBounds(), layoutArea.getWidth(), fineTuneMode, processorRef.showTooltips);
}

void TamsioEditor::relabelPresetTrigger()
{
    presetTrigger.setLabel (processorRef.currentPresetName, presetAccentColour (processorRef.currentPresetName));
}

// Factory presets in table order, then the user presets in their sorted order,
// wrapping at both ends; a name in neither list goes to the first factory preset.
void TamsioEditor::stepPreset (int direction)
{
    closeAllOverlays();

    const auto& factory = TamsioProcessor::getFactoryPresets();
    const auto user = TamsioProcessor::getUserPresetNames();
    const int factoryCount = static_cast<int> (factory.size());
    const int total = factoryCount + user.size();
    if (total == 0)
        return;

    const auto& current = processorRef.currentPresetName;
    int position = -1;
    for (int i = 0; i < factoryCount && position < 0; ++i)
        if (factory[static_cast<size_t> (i)].name == current)
            position = i;
    if (position < 0)
    {
        const int userIndex = user.indexOf (current);
        if (userIndex >= 0)
            position = factoryCount + userIndex;
    }

    const int target = position < 0 ? 0 : (position + total + direction) % total;
    if (target < factoryCount)
        processorRef.loadFactoryPreset (target);
    else
        processorRef.loadUserPreset (user[target - factoryCount]);

    relabelPresetTrigger();
}

void TamsioEditor::showDialog (std::unique_ptr<EditorDialog> dialog)
{
    activeDialog = std::move (dialog);
    activeDialog->showOver (*this);
}

void TamsioEditor::showNotice (const juce::String& title, const juce::String& message)
{
    auto notice = std::make_unique<EditorDialog> (title, message);
    notice->addButton ("OK", saveResult, juce::KeyPress (juce::KeyPress::returnKey));
    showDialog (std::move (notice));
}

// Replace runs only after the user said so; Cancel, Escape or another dialog
// taking this one's place leave the file as it is.
void TamsioEditor::askToReplace (const juce::String& title, const juce::String& existingName,
                                 std::function<void()> replace)
{
    auto question = std::make_unique<EditorDialog> (title, "\"" + existingName + "\" already exists. Replace it?");
    question->addButton ("Replace", replaceResult, juce::KeyPress (juce::KeyPress::returnKey));
    question->addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));
    question->onDismissed = [replace = std::move (replace)] (int result)
    {
        if (result == replaceResult)
            replace();
    };
    showDialog (std::move (question));
}

void TamsioEditor::showSaveUserPresetDialog()
{
    closeAllOverlays();

    auto dialog = std::make_unique<EditorDialog> ("Save User Preset", "Enter a name for this preset:");
    dialog->addTextEditor ("name", "My Broadcast Voice");
    dialog->addButton ("Save", saveResult, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

    // The dialog belongs to the editor, so its result arrives only while both exist.
    dialog->onDismissed = [this, shown = dialog.get()] (int result)
    {
        if (result == saveResult)
            saveUserPresetAs (shown->getTextEditorContents ("name"));
    };
    showDialog (std::move (dialog));
}

// A blank name saves nothing. Otherwise the name goes through the file-name
// rule; a preset that rule makes the same (also one that differs only in
// case, which keeps its spelling) is replaced only once the user agrees.
void TamsioEditor::saveUserPresetAs (const juce::String& typedName)
{
    const auto trimmed = typedName.trim();
    if (trimmed.isEmpty())
    {
        relabelPresetTrigger();
        return;
    }

    const auto fileName = PresetFileName::fromTypedName (typedName);
    if (fileName.isEmpty())
    {
        relabelPresetTrigger();
        showNotice ("Preset Not Saved", "\"" + trimmed + "\" cannot be used as a preset name.");
        return;
    }

    const auto existing = TamsioProcessor::getUserPresetNames();
    const int existingIndex = existing.indexOf (fileName, true);
    if (existingIndex < 0)
    {
        writeUserPreset (typedName);
        return;
    }

    askToReplace ("Replace Preset?", existing[existingIndex], [this, typedName] { writeUserPreset (typedName); });
}

// The user is told when the saved name differs from what was typed or when
// the file could not be written, and the trigger shows what is current.
void TamsioEditor::writeUserPreset (const juce::String& typedName)
{
    const auto trimmed = typedName.trim();
    const bool saved = processorRef.saveUserPreset (typedName);
    relabelPresetTrigger();

    // A saved preset is the current one, under the name its file took.
    const auto& savedName = processorRef.currentPresetName;
    if (! saved)
        showNotice ("Preset Not Saved", "\"" + PresetFileName::fromTypedName (typedName) + "\" could not be written to "
                                            + TamsioProcessor::getPresetsFolder().getFullPathName() + ".");
    else if (savedName != trimmed)
        showNotice ("Preset Saved", "Saved as \"" + savedName + "\".");
}

// The restore of the opening size is disarmed: this size is the user's
// choice. It is stored once the host has answered: a host that refuses it
// keeps the size it had, and that is what the next editor opens at.
void TamsioEditor::windowSizeChosen (int width, int height)
{
    wantedWidth = width;
    wantedHeight = height;
    restorePending = false;
    restoreDeadlineMs = 0;

    setBounds (getX(), getY(), width, height);
    sizeSavePending = true;
    lastResizeMs = juce::Time::getMillisecondCounter();
}

void TamsioEditor::openPresetsFolder()
{
    const auto folder = TamsioProcessor::getPresetsFolder();
    folder.createDirectory();
    urlLauncher->openFolder (folder);
}

void TamsioEditor::openLink (const juce::URL& link)
{
    urlLauncher->openLink (link);
}

void TamsioEditor::resetAllToInit()
{
    processorRef.loadFactoryPreset (0);
    relabelPresetTrigger();
}

void TamsioEditor::toggleHoverTips()
{
    processorRef.showTooltips = ! processorRef.showTooltips;
    processorRef.saveUiSettings();
    processorRef.notifyHostStateChanged();

    // The open panel shows the new state and stays as it is.
    if (settingsOverlay != nullptr)
        refreshSettingsPanel();

    if (! processorRef.showTooltips)
        tooltipOverlay.updateForMouse (nullptr, {});
}
