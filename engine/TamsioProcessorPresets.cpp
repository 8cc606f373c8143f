#include "engine/TamsioProcessor.h"
#include "engine/TamsioProcessorShared.h"
#include "engine/LevelModeSettings.h"
#include "engine/PresetFileName.h"
#include "engine/WholeFileWriter.h"

using namespace TamsioProcessorShared;

namespace
{
    constexpr const char* initPresetName = "INIT - Default";
    constexpr const char* productFolderName = "Tamsio";

    // A state blob with a profile is about 14 kB; a preset file far larger
    // than any state is not read into memory.
    constexpr juce::int64 maximumPresetFileBytes = 4 * 1024 * 1024;
    constexpr int minimumEditorWidth = 940, maximumEditorWidth = 1680;
    constexpr int minimumEditorHeight = 538, maximumEditorHeight = 960;

    // The per-user folder of the settings and presets, shared by both modules.
    juce::File productFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (productFolderName);
    }

    // Creates the folder (and any missing parent) when it is missing; a folder
    // that cannot be created makes the file operations in it fail quietly.
    juce::File existing (const juce::File& folder)
    {
        if (! folder.exists())
            folder.createDirectory();
        return folder;
    }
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
    return existing (productFolder().getChildFile ("Presets"));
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
            names.addIfNotAlreadyThere (name);
    }

    // Upper-case comparison decides; names that differ only in case (possible
    // on case-sensitive file systems) keep a fixed order.
    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b)
    {
        const int order = a.compareIgnoreCase (b);
        return order != 0 ? order < 0 : a.compare (b) < 0;
    });
    return names;
}

juce::File TamsioProcessor::presetFileFor (const juce::String& name)
{
    if (! PresetFileName::isSafe (name))
        return {};

    const auto folder = getPresetsFolder();
    auto file = folder.getChildFile (name + PresetFileName::extension);

    if (! file.exists())
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        {
            const auto candidate = entry.getFile();
            if (candidate.getFileNameWithoutExtension() == name
                && PresetFileName::hasPresetExtension (candidate.getFileName()))
            {
                file = candidate;
                break;
            }
        }
    }

    if (file.getParentDirectory() != folder)
        return {};
    return file;
}

bool TamsioProcessor::saveUserPreset (const juce::String& name)
{
    const auto presetName = PresetFileName::fromTypedName (name);
    const auto file = presetFileFor (presetName);
    if (file == juce::File())
        return false;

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
    const auto file = presetFileFor (name);
    if (! file.existsAsFile())
        return;

    const auto size = file.getSize();
    if (size <= 0 || size > maximumPresetFileBytes)
        return;

    juce::FileInputStream in (file);
    juce::MemoryBlock data;
    if (! in.openedOk() || static_cast<juce::int64> (in.readIntoMemoryBlock (data, static_cast<ssize_t> (size))) != size)
        return;

    if (! applyState (data.getData(), static_cast<int> (data.getSize())))
        return;

    currentPresetName = name;
    notifyHostStateChanged();
}

void TamsioProcessor::deleteUserPreset (const juce::String& name)
{
    // A slip of the mouse in the preset library loses nothing where there is a trash.
    const auto file = presetFileFor (name);
    if (file.existsAsFile() && ! file.moveToTrash())
        file.deleteFile();

    if (name == currentPresetName)
    {
        currentPresetName = initPresetName;
        notifyHostStateChanged();
    }
}

juce::File TamsioProcessor::getUiSettingsFile()
{
    return existing (productFolder()).getChildFile ("ui_settings.json");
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
    const auto file = getUiSettingsFile();
    if (! file.existsAsFile())
        return;

    const auto parsed = juce::JSON::parse (file.loadFileAsString());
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
