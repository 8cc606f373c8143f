#include "engine/TamsioProcessor.h"
#include "engine/TamsioProcessorShared.h"
#include "engine/LevelModeSettings.h"
#include "engine/BoundedJson.h"
#include "engine/PresetFileName.h"
#include "engine/StateBlob.h"
#include "engine/UserFileReader.h"
#include "engine/UserFolders.h"
#include "engine/WholeFileWriter.h"

using namespace TamsioProcessorShared;

namespace
{
    constexpr const char* initPresetName = "INIT - Default";

    // The settings are one short line; anything far longer is not read.
    constexpr size_t maximumUiSettingsBytes = 64 * 1024;
    constexpr int minimumEditorWidth = 940, maximumEditorWidth = 1680;
    constexpr int minimumEditorHeight = 538, maximumEditorHeight = 960;
}

// The parameter tree records changes into the undo manager from its own timer,
// under the transaction name given last. Every operation below runs to its end
// before that timer can fire, so each is one undo step (a factory load is
// named "Select Level Mode", the name its level-mode step gives last), and one
// that changes no value records none.
void TamsioProcessor::selectLevelMode (int mode)
{
    undoManager.beginNewTransaction ("Select Level Mode");
    setParameterValue (*levelModeParam, static_cast<float> (mode));

    if (const auto* settings = LevelModeSettings::forMode (mode))
    {
        setParameterValue (*targetRmsParam, settings->targetRms);
        setParameterValue (*compDensityParam, settings->compDensity);
        setParameterValue (*compAttackParam, settings->compAttackMs);
        setParameterValue (*compReleaseParam, settings->compReleaseMs);
        setParameterValue (*ceilingParam, settings->ceilingDb);
    }
}

const FactoryPreset::Table& TamsioProcessor::getFactoryPresets()
{
    return FactoryPreset::table();
}

void TamsioProcessor::loadFactoryPreset (int index)
{
    if (index < 0 || index >= FactoryPreset::count)
        return;

    undoManager.beginNewTransaction ("Load Factory Preset");

    for (const auto& setting : FactoryPresetRecipe::baseValues())
        setParameterValue (setting.parameterId, setting.value);

    const auto& recipe = FactoryPresetRecipe::forPreset (index);
    selectLevelMode (recipe.levelMode);
    for (const auto& setting : recipe.overrides)
        setParameterValue (setting.parameterId, setting.value);

    currentPresetName = getFactoryPresets()[static_cast<size_t> (index)].name;
    notifyHostStateChanged();
}

void TamsioProcessor::resetToneEqCurves()
{
    undoManager.beginNewTransaction ("Reset Tone EQ Curves");
    for (juce::RangedAudioParameter* parameter : { eqHpfHzParam, eqDeMudDbParam, eqPresenceDbParam, eqAirDbParam })
        sendGesture (*parameter, parameter->getDefaultValue());
}

juce::File TamsioProcessor::getPresetsFolder()
{
    return UserFolders::existing (UserFolders::product().getChildFile ("Presets"));
}

juce::StringArray TamsioProcessor::getUserPresetNames()
{
    // The extension matches in any case on every platform, as it does on
    // Windows, so a preset renamed or copied there lists here too.
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (getPresetsFolder(), false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto name = file.getFileNameWithoutExtension();
        if (PresetFileName::hasPresetExtension (file.getFileName()) && PresetFileName::isSafe (name))
            names.add (name);
    }

    // Upper-case comparison decides; names that differ only in case are one
    // preset, as on a file system that ignores case, listed once under the
    // spelling that sorts first (the file every operation on it then finds).
    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b)
    {
        const int order = a.compareIgnoreCase (b);
        return order != 0 ? order < 0 : a.compare (b) < 0;
    });
    juce::StringArray presets;
    for (const auto& name : names)
        if (presets.isEmpty() || ! presets[presets.size() - 1].equalsIgnoreCase (name))
            presets.add (name);
    return presets;
}

juce::Array<juce::File> TamsioProcessor::presetFilesFor (const juce::String& name)
{
    juce::Array<juce::File> files;
    if (! PresetFileName::isSafe (name))
        return files;

    const auto folder = getPresetsFolder();
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        if (file.getParentDirectory() == folder
            && PresetFileName::hasPresetExtension (file.getFileName())
            && file.getFileNameWithoutExtension().equalsIgnoreCase (name))
            files.add (file);
    }

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compare (b.getFileName()) < 0;
    });
    return files;
}

bool TamsioProcessor::saveUserPreset (const juce::String& name)
{
    const auto typedName = PresetFileName::fromTypedName (name);
    if (typedName.isEmpty())
        return false;

    // Saving under the name of an existing preset in another case replaces
    // that preset, which keeps its own spelling.
    const auto existingFiles = presetFilesFor (typedName);
    const auto file = existingFiles.isEmpty() ? getPresetsFolder().getChildFile (typedName + PresetFileName::extension)
                                              : existingFiles.getFirst();
    const auto presetName = file.getFileNameWithoutExtension();

    // The blob carries the preset's own name, but the name becomes current
    // only once the file is written.
    const auto previousName = std::exchange (currentPresetName, presetName);
    juce::MemoryBlock blob;
    getStateInformation (blob);
    currentPresetName = previousName;

    if (! WholeFileWriter::replaceWithData (file, blob.getData(), blob.getSize()))
        return false;

    currentPresetName = presetName;
    notifyHostStateChanged();
    return true;
}

void TamsioProcessor::loadUserPreset (const juce::String& name)
{
    const auto files = presetFilesFor (name);
    if (files.isEmpty())
        return;

    const auto file = files.getFirst();
    const auto data = UserFileReader::read (file, StateBlob::maximumBytes);
    if (! data || ! applyState (data->getData(), static_cast<int> (data->getSize())))
        return;

    currentPresetName = file.getFileNameWithoutExtension();
    notifyHostStateChanged();
}

void TamsioProcessor::deleteUserPreset (const juce::String& name)
{
    // A slip of the mouse in the preset library loses nothing where there is a trash.
    const auto files = presetFilesFor (name);
    for (const auto& file : files)
        if (! file.moveToTrash())
            file.deleteFile();

    if (name.equalsIgnoreCase (currentPresetName))
    {
        currentPresetName = initPresetName;
        notifyHostStateChanged();
    }
}

juce::File TamsioProcessor::getUiSettingsFile()
{
    return UserFolders::existing (UserFolders::product()).getChildFile ("ui_settings.json");
}

void TamsioProcessor::saveUiSettings()
{
    auto* settings = new juce::DynamicObject();
    settings->setProperty (StateIds::editorWidth, editorWidth);
    settings->setProperty (StateIds::editorHeight, editorHeight);
    settings->setProperty (StateIds::showTooltips, showTooltips);

    const auto text = juce::JSON::toString (juce::var (settings), true);
    WholeFileWriter::replaceWithData (getUiSettingsFile(), text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void TamsioProcessor::loadUiSettings()
{
    const auto text = UserFileReader::readText (getUiSettingsFile(), maximumUiSettingsBytes);
    if (! text)
        return;

    const auto parsed = BoundedJson::parse (*text);
    const auto* settings = parsed.getDynamicObject();
    if (settings == nullptr)
        return;

    // The size is taken only as a pair; the editor imposes its aspect ratio.
    const int width = settings->getProperty (StateIds::editorWidth);
    const int height = settings->getProperty (StateIds::editorHeight);
    if (width >= minimumEditorWidth && width <= maximumEditorWidth
        && height >= minimumEditorHeight && height <= maximumEditorHeight)
    {
        editorWidth = width;
        editorHeight = height;
    }

    if (settings->hasProperty (StateIds::showTooltips))
        showTooltips = settings->getProperty (StateIds::showTooltips);
}
