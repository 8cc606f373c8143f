#include "editor/TamsioEditor.h"

#include "editor/HostKeyboard.h"
#include "editor/update/LastCheckFile.h"

#include <cmath>

namespace
{
    constexpr int minimumWidth = 940;
    constexpr int minimumHeight = 538;
    constexpr int maximumWidth = 1680;
    constexpr int maximumHeight = 960;
    constexpr int defaultWidth = 1140;
    constexpr double aspectRatio = 1140.0 / 652.0;

    // How long after opening the restore watches the size, and how often it
    // corrects a host that keeps another size before leaving it alone.
    constexpr std::uint32_t restoreWindowMs = 1500;
    constexpr int maximumRestoreAttempts = 4;

    constexpr int tickIntervalMs = 33;

    // How long a size must stand before it is stored: the host answers a
    // resize, by taking it or by setting another size, within this time.
    constexpr std::uint32_t sizeSettleMs = 300;

    int aspectHeightFor (int width)
    {
        return juce::jlimit (minimumHeight, maximumHeight, juce::roundToInt (static_cast<double> (width) / aspectRatio));
    }

    bool userIsDragging()
    {
        return juce::Desktop::getInstance().getMainMouseSource().isDragging();
    }
}

TamsioEditor::TamsioEditor (TamsioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      processorRef (processorToEdit)
{
    setLookAndFeel (&editorLookAndFeel);

    buildHeader();
    addAndMakeVisible (waveformView);
    buildHeroLabels();
    buildModules();
    createPanels();
    addAndMakeVisible (tooltipOverlay);
    HostKeyboard::keepFocusAwayFrom (*this);

    processorRef.loadUiSettings();
    applyWindowRules();
    openAtStoredSize();

    setRemainingTooltips();
    applyViewMode();
    timerCallback();
    startTimer (tickIntervalMs);

    // A result of an earlier check in this process shows at once.
    settingsButton.setBadge (processorRef.updateChecker.updateAvailable.load());

    if (! LastCheckFile::recordsRecentCheck (UpdateChecker::getLastCheckFile(), juce::Time::currentTimeMillis()))
        startAutomaticUpdateCheck();
}

TamsioEditor::~TamsioEditor()
{
    hostKeyboardFocus.reset();
    stopTimer();
    setLookAndFeel (nullptr);
}

// The framework's VST3 wrapper puts the editor's window inside the host's
// window, and its window takes the input focus on every click: keys the host
// wants (Space plays) would end there. Each new window gets its own hand-back.
void TamsioEditor::parentHierarchyChanged()
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_VST3)
        return;

    hostKeyboardFocus.reset();
    if (auto* peer = getPeer())
        if (auto* hostWindow = EmbeddedKeyboardFocus::hostWindowOf (*peer))
            hostKeyboardFocus = std::make_unique<EmbeddedKeyboardFocus> (*this, hostWindow);
}

void TamsioEditor::applyWindowRules()
{
    // The host may resize, and the editor shows its own corner resizer. The
    // limits apply to the still empty bounds at once, so the first layout is
    // at the smallest size.
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    getConstrainer()->setFixedAspectRatio (aspectRatio);
}

// The stored width, within the limits (a narrower one opens at the default
// width), at the height of the aspect ratio; the height is held to the limits
// too, so the widest window opens at the largest size the limits allow.
void TamsioEditor::openAtStoredSize()
{
    int width = processorRef.editorWidth;
    if (width < minimumWidth)
        width = defaultWidth;
    width = juce::jmin (width, maximumWidth);
    const int height = aspectHeightFor (width);

    wantedWidth = width;
    wantedHeight = height;
    restoreDeadlineMs = juce::Time::getMillisecondCounter() + restoreWindowMs;
    restoreAttempts = 0;
    restorePending = true;
    setBounds (getX(), getY(), width, height);
}

// The largest size on the aspect ratio, within the limits, that the window
// holds: a host may force any size on the window, and the editor then lays
// itself out at this size and shows the rest as background. A window below
// the limits gets the smallest size, cut off.
juce::Rectangle<int> TamsioEditor::layoutAreaWithin (int windowWidth, int windowHeight)
{
    // Starts near the answer: a pixel above the width the height allows.
    const int byHeight = static_cast<int> (std::floor ((windowHeight + 0.5) * aspectRatio)) + 1;
    int width = juce::jlimit (minimumWidth, maximumWidth, juce::jmin (windowWidth, byHeight));
    while (width > minimumWidth && aspectHeightFor (width) > windowHeight)
        --width;
    return { width, aspectHeightFor (width) };
}

// Signed difference, so the test survives the counter's wrap-around.
bool TamsioEditor::restoreWindowOpen() const noexcept
{
    return restoreDeadlineMs != 0
        && static_cast<std::int32_t> (restoreDeadlineMs - juce::Time::getMillisecondCounter()) > 0;
}

bool TamsioEditor::restoreSizeStep()
{
    saveSettledSize();

    const bool open = restoreWindowOpen();
    if (! restorePending || ! isShowing())
        return false;

    if (getWidth() != wantedWidth || getHeight() != wantedHeight)
    {
        if (++restoreAttempts >= maximumRestoreAttempts)
            restorePending = false;

        setBounds (getX(), getY(), wantedWidth, wantedHeight);
        return true;
    }

    if (! open)
        restorePending = false;

    return false;
}

// Only sizes the user drags to, once the opening's restore is over, are kept;
// the drag wins over the restore at once, but the file and the host hear of
// the size once, when the drag has ended and the host has answered it.
void TamsioEditor::saveSizeAfterUserDrag()
{
    lastResizeMs = juce::Time::getMillisecondCounter();
    if (! isShowing() || restoreWindowOpen() || ! userIsDragging()
        || getWidth() < minimumWidth || getHeight() < minimumHeight)
        return;

    wantedWidth = layoutArea.getWidth();
    wantedHeight = layoutArea.getHeight();
    restorePending = false;
    sizeSavePending = true;
}

// What is stored is the size the editor got: a host that refused the size
// and set its own leaves that one, and one that kept the stored size leaves
// nothing to store.
void TamsioEditor::saveSettledSize()
{
    if (! sizeSavePending || userIsDragging()
        || juce::Time::getMillisecondCounter() - lastResizeMs < sizeSettleMs)
        return;

    sizeSavePending = false;
    if (getWidth() < minimumWidth || getHeight() < minimumHeight)
        return;

    wantedWidth = layoutArea.getWidth();
    wantedHeight = layoutArea.getHeight();
    if (wantedWidth == processorRef.editorWidth && wantedHeight == processorRef.editorHeight)
        return;

    processorRef.editorWidth = wantedWidth;
    processorRef.editorHeight = wantedHeight;
    processorRef.saveUiSettings();
    processorRef.notifyHostStateChanged();
}

void TamsioEditor::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (logoArea.contains (event.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                            : juce::MouseCursor::NormalCursor);
}

void TamsioEditor::mouseDown (const juce::MouseEvent& event)
{
    if (! logoArea.contains (event.getPosition()) || aboutOverlay == nullptr)
        return;

    closeAllOverlays();
    aboutOverlay->setBounds (layoutArea);
    aboutOverlay->resized();
    aboutOverlay->setVisible (true);
    aboutOverlay->toFront (true);
    tooltipOverlay.toFront (false);
}
