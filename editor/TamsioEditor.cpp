#include "editor/TamsioEditor.h"

namespace
{
constexpr int minimumWidth = 940;
constexpr int minimumHeight = 538;
constexpr int maximumWidth = 1680;
constexpr int maximumHeight = 960;
constexpr int defaultWidth = 1140;
constexpr double aspectRatio = 1140.0 / 652.0;
constexpr std::uint32_t restoreWindowMs = 1500;
constexpr int maximumRestoreAttempts = 4;
constexpr int tickIntervalMs = 33;
} // namespace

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

    processorRef.loadUiSettings();
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    getConstrainer()->setFixedAspectRatio (aspectRatio);
    openAtStoredSize();

    setRemainingTooltips();
    applyViewMode();
    timerCallback();
    startTimer (tickIntervalMs);

    startAutomaticUpdateCheck();
}

TamsioEditor::~TamsioEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void TamsioEditor::openAtStoredSize()
{
    int width = processorRef.editorWidth;
    if (width < minimumWidth)
        width = defaultWidth;
    width = juce::jmin (width, maximumWidth);
    const int height = juce::jlimit (minimumHeight, maximumHeight,
                                     juce::roundToInt (static_cast<double> (width) / aspectRatio));

    wantedWidth = width;
    wantedHeight = height;
    restoreDeadlineMs = juce::Time::getMillisecondCounter() + restoreWindowMs;
    restoreAttempts = 0;
    restorePending = true;
    setBounds (getX(), getY(), width, height);
}

bool TamsioEditor::restoreWindowOpen() const noexcept
{
    return restoreDeadlineMs != 0
        && static_cast<std::int32_t> (restoreDeadlineMs - juce::Time::getMillisecondCounter()) > 0;
}

bool TamsioEditor::restoreSizeStep()
{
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

void TamsioEditor::saveSizeAfterUserDrag()
{
    const bool dragging = juce::Desktop::getInstance().getMainMouseSource().isDragging();
    const int width = getWidth();
    const int height = getHeight();
    if (! isShowing() || restoreWindowOpen() || ! dragging || width < minimumWidth || height < minimumHeight
        || (width == processorRef.editorWidth && height == processorRef.editorHeight))
        return;

    wantedWidth = width;
    wantedHeight = height;
    restorePending = false;
    processorRef.editorWidth = width;
    processorRef.editorHeight = height;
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
    aboutOverlay->setBounds (0, 0, getWidth(), getHeight());
    aboutOverlay->resized();
    aboutOverlay->setVisible (true);
    aboutOverlay->toFront (true);
    tooltipOverlay.toFront (false);
}
