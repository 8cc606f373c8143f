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

    const auto tree = juce::ValueTree::fromXml (*xml);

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
