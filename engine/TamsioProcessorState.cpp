#include "engine/TamsioProcessor.h"
#include "engine/TamsioProcessorShared.h"
#include "engine/NoiseProfileText.h"
#include "engine/StateBlob.h"

#include <cmath>

using namespace TamsioProcessorShared;

namespace
{
    // The framework would move a parameter to NaN; a state never holds one.
    bool hasOnlyFiniteParameterValues (const juce::XmlElement& xml)
    {
        for (const auto* child : xml.getChildWithTagNameIterator (StateIds::parameter.toString()))
            if (child->hasAttribute (StateIds::value.toString())
                && ! std::isfinite (child->getDoubleAttribute (StateIds::value.toString())))
                return false;
        return true;
    }

    bool isExtraProperty (const juce::Identifier& name)
    {
        for (const auto* extra : { &StateIds::noiseProfile, &StateIds::noiseProfileValid, &StateIds::editorWidth,
                                   &StateIds::editorHeight, &StateIds::currentPresetName, &StateIds::showTooltips })
            if (name == *extra)
                return true;
        return false;
    }

    // The restored tree keeps the extra properties, in the order the state
    // holds them, and the parameter entries; any other root attribute is
    // dropped, so a state written later holds only what a state is made of.
    juce::ValueTree withOnlyStateProperties (const juce::ValueTree& restored)
    {
        juce::ValueTree tree (restored.getType());
        for (int i = 0; i < restored.getNumProperties(); ++i)
            if (const auto name = restored.getPropertyName (i); isExtraProperty (name))
                tree.setProperty (name, restored[name], nullptr);

        for (const auto& child : restored)
            tree.appendChild (child.createCopy(), nullptr);
        return tree;
    }
}

void TamsioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = valueTreeState.copyState();

    StoredNoiseProfile profile;
    copyProfileForState (profile);

    tree.setProperty (StateIds::noiseProfile, NoiseProfileText::encode (profile), nullptr);
    tree.setProperty (StateIds::noiseProfileValid, profile.present, nullptr);
    tree.setProperty (StateIds::editorWidth, editorWidth, nullptr);
    tree.setProperty (StateIds::editorHeight, editorHeight, nullptr);
    tree.setProperty (StateIds::currentPresetName, currentPresetName, nullptr);
    tree.setProperty (StateIds::showTooltips, showTooltips, nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void TamsioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    applyState (data, sizeInBytes);
}

bool TamsioProcessor::applyState (const void* data, int sizeInBytes)
{
    const auto xml = StateBlob::read (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (valueTreeState.state.getType())
        || ! hasOnlyFiniteParameterValues (*xml))
        return false;

    const auto tree = withOnlyStateProperties (juce::ValueTree::fromXml (*xml));

    // Moving the parameters ends no gesture, so the host is not told; the
    // flag also keeps a host that ends one meanwhile from marking the project.
    restoringState = true;
    valueTreeState.replaceState (tree);
    restoringState = false;

    if (tree.hasProperty (StateIds::currentPresetName))
        currentPresetName = tree[StateIds::currentPresetName].toString();

    if (tree.hasProperty (StateIds::noiseProfile) && static_cast<bool> (tree[StateIds::noiseProfileValid]))
    {
        // A profile of any other size, or with values no denoiser can use,
        // is ignored and leaves the installed one in place.
        StoredNoiseProfile profile;
        if (NoiseProfileText::decode (tree[StateIds::noiseProfile].toString(), profile))
            installStateProfile (profile.values.data(), StoredNoiseProfile::numValues);
    }
    else
    {
        clearStateProfile();
    }

    return true;
}
