/*
 * Shows a settings card whose buttons hand their work to callbacks supplied by the owner; the
 * panel changes no setting itself. Each button goes through wire, which also decides whether a
 * click closes the panel. showAt takes the current state as arguments, updates the toggles and
 * texts, places the card and then lays out the buttons. Painting relies on that layout, because
 * the update caption is positioned from its button.
 */
#include "editor/panels/SettingsPopoverOverlay.h"

#include "editor/controls/Palette.h"
#include "editor/controls/UiScale.h"
#include "editor/panels/PanelCard.h"

namespace
{
    constexpr std::uint32_t dimLayer = 0x52000000;
    constexpr std::uint32_t separatorColour = 0x18ffffff;
    constexpr std::uint32_t footerRuleColour = 0x0bffffff;
    // The build has to define this macro as a quoted string.
    constexpr const char* versionText = TAMSIO_VERSION_STRING;
    constexpr const char* updateCaption = "SOFTWARE UPDATES";

    // Reads the UI scale at each call and, unlike the preset panel's sizes, does not limit it: at
    // 0.8 a 29 px row becomes 23 px.
    int scaled (float size)
    {
        return juce::roundToInt (size * uiScale);
    }

    juce::Font captionFont()
    {
        return scaledFont (11.5f, true).withExtraKerningFactor (0.08f);
    }

    // A row of two buttons: the left takes half of what the gap leaves.
    void placePair (juce::Rectangle<int> strip, juce::Button& left, juce::Button& right)
    {
        // When the rest is odd, the right button gets the spare pixel: a 285 px strip with a 6 px
        // gap splits into 139 and 140.
        const int gap = scaled (6.0f);
        left.setBounds (strip.removeFromLeft ((strip.getWidth() - gap) / 2));
        strip.removeFromLeft (gap);
        right.setBounds (strip);
    }
}

SettingsPopoverOverlay::SettingsPopoverOverlay (std::function<void (int, int)> onSizeChosenToCall,
                                                std::function<void()> onOpenPresetsFolderToCall,
                                                std::function<void()> onResetAllToCall,
                                                std::function<void()> onToggleFineTuneModeToCall,
                                                std::function<void()> onToggleHoverTipsToCall,
                                                std::function<void()> onCheckForUpdatesToCall,
                                                std::function<void()> onCloseToCall)
    : onSizeChosen (std::move (onSizeChosenToCall)),
      onOpenPresetsFolder (std::move (onOpenPresetsFolderToCall)),
      onResetAll (std::move (onResetAllToCall)),
      onToggleFineTuneMode (std::move (onToggleFineTuneModeToCall)),
      onToggleHoverTips (std::move (onToggleHoverTipsToCall)),
      onCheckForUpdates (std::move (onCheckForUpdatesToCall)),
      onClose (std::move (onCloseToCall))
{
    // These widths are repeated in showAt's toggle tests, so a changed size must be changed there
    // too. The lambdas read the callbacks at click time, not at construction.
    wire (compactButton, [this] { chooseSize (940, 538); }, true);
    wire (defaultButton, [this] { chooseSize (1140, 652); }, true);
    wire (largeButton, [this] { chooseSize (1360, 778); }, true);
    wire (studioButton, [this] { chooseSize (1680, 960); }, true);
    wire (openFolderButton, [this] { call (onOpenPresetsFolder); }, true);
    wire (resetAllButton, [this] { call (onResetAll); }, true);
    wire (viewModeButton, [this] { call (onToggleFineTuneMode); }, true);
    // The editor's handlers refresh the open panel (hover tips) or close it
    // themselves (update check).
    wire (hoverTipsButton, [this] { call (onToggleHoverTips); }, false);
    wire (checkUpdatesButton, [this] { call (onCheckForUpdates); }, false);
}

SettingsPopoverOverlay::~SettingsPopoverOverlay() = default;

void SettingsPopoverOverlay::call (const std::function<void()>& callback)
{
    if (callback)
        callback();
}

void SettingsPopoverOverlay::chooseSize (int width, int height)
{
    if (onSizeChosen)
        onSizeChosen (width, height);
}

// Stores the action in the button and runs it before any close. With closesPanel set, the action
// must not destroy the panel, because onClose is read from it afterwards.
void SettingsPopoverOverlay::wire (juce::TextButton& button, std::function<void()> action, bool closesPanel)
{
    button.onClick = [this, action = std::move (action), closesPanel]
    {
        action();
        if (closesPanel)
            call (onClose);
    };
    addAndMakeVisible (button);
}

void SettingsPopoverOverlay::showAt (juce::Rectangle<int> anchor, int editorWidth, bool fineTuneMode, bool showTooltips)
{
    shownEditorWidth = editorWidth;
    shownFineTuneMode = fineTuneMode;
    shownTooltips = showTooltips;

    // Independent tests: some widths between the sizes light none.
    compactButton.setToggleState (std::abs (editorWidth - 940) < 80, juce::dontSendNotification);
    // The lit ranges are 861 to 1019, 1051 to 1229, 1251 to 1469, and 1520 upwards. No width
    // lights two buttons. Suppressing notifications keeps these updates from acting as user
    // changes.
    defaultButton.setToggleState (std::abs (editorWidth - 1140) < 90, juce::dontSendNotification);
    largeButton.setToggleState (std::abs (editorWidth - 1360) < 110, juce::dontSendNotification);
    studioButton.setToggleState (editorWidth >= 1520, juce::dontSendNotification);

    // This button names the view a click leads to, while the hover tips button below names the
    // present state.
    const juce::String viewText (fineTuneMode ? "Switch to Simple View" : "Switch to Fine-Tune Mode");
    if (viewModeButton.getButtonText() != viewText)
        viewModeButton.setButtonText (viewText);

    const juce::String tipsText (showTooltips ? "Hover Tips: ON" : "Hover Tips: OFF");
    if (hoverTipsButton.getButtonText() != tipsText)
        hoverTipsButton.setButtonText (tipsText);
    hoverTipsButton.setToggleState (showTooltips, juce::dontSendNotification);

    const int cardWidth = scaled (312.0f);
    // Must hold all the strips that resized takes. At scale 1 the last button ends 329 px below
    // the card's top and the footer starts at 396, so about two more rows with gaps would not fit.
    const int cardHeight = scaled (428.0f);

    // The card's right edge lines up with the anchor's, inside the editor.
    int left = anchor.getRight() - cardWidth;
    // Keeps 12 px free on both sides, the left margin winning in a narrow editor. At scale 1 in an
    // 1140 px editor, an anchor ending at 1130 asks for 818 and gets 816.
    left = left < 12 ? 12 : juce::jmin (left, juce::jmax (getWidth() - cardWidth - 12, 12));

    cardBounds = { left, anchor.getBottom() + 6, cardWidth, cardHeight };
    // A new card position does not resize the overlay, so the layout has to be run by hand.
    resized();
    repaint();
}

void SettingsPopoverOverlay::resized()
{
    // Before the first showAt the card is empty and there is nothing to lay out.
    if (cardBounds.getWidth() < 1 || cardBounds.getHeight() < 1)
        return;

    auto inner = cardBounds.reduced (scaled (14.0f), scaled (12.0f));
    // Each call cuts the next piece off the top of inner, so the order of the calls is the order
    // on screen. Calls whose result is dropped make gaps or leave room for painted captions.
    const auto strip = [&inner] (float height) { return inner.removeFromTop (scaled (height)); };
    const float rowHeight = 29.0f;

    strip (28.0f); // title
    strip (18.0f); // "WINDOW SCALE"
    placePair (strip (rowHeight), compactButton, defaultButton);
    strip (6.0f);
    placePair (strip (rowHeight), largeButton, studioButton);
    strip (12.0f);
    viewModeButton.setBounds (strip (rowHeight));
    strip (6.0f);
    hoverTipsButton.setBounds (strip (rowHeight));
    strip (6.0f);
    openFolderButton.setBounds (strip (rowHeight));
    strip (6.0f);
    resetAllButton.setBounds (strip (rowHeight));
    strip (14.0f);
    strip (18.0f); // caption of the update row
    checkUpdatesButton.setBounds (strip (rowHeight));
}

void SettingsPopoverOverlay::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on the card beside the buttons do nothing; only the dimmed area closes the panel.
    if (! cardBounds.contains (e.x, e.y))
        call (onClose);
}

void SettingsPopoverOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (dimLayer));
    PanelCard::popover.paint (g, cardBounds);
    paintCaptions (g);
    paintFooter (g);
}

// The title, its separator and the first caption keep fixed offsets; the
// update caption follows its button.
void SettingsPopoverOverlay::paintCaptions (juce::Graphics& g) const
{
    const int x = cardBounds.getX(), y = cardBounds.getY();
    const int width = cardBounds.getWidth(), height = cardBounds.getHeight();

    g.setColour (juce::Colour (Palette::textOff));
    g.setFont (scaledFont (12.5f, true).withExtraKerningFactor (0.08f));
    g.drawText ("SETTINGS & UTILITIES",
                juce::Rectangle<int> (x + 14, y + 10, juce::jmax (width - 28, 0), juce::jmax (juce::jmin (height - 20, 22), 0)),
                juce::Justification::centredLeft, true);

    // Skips the line on a card of 2 px or less, where the inset would leave it no width.
    if (cardBounds.getRight() - 1 > x + 1)
    {
        g.setColour (juce::Colour (separatorColour));
        g.fillRect (x + 1, y + 34, cardBounds.getRight() - 1 - (x + 1), 1);
    }

    g.setColour (juce::Colour (Palette::grey));
    g.setFont (captionFont());
    g.drawText ("WINDOW SCALE", juce::Rectangle<int> (x + 14, y + 39, juce::jmax (width - 28, 0), 16),
                juce::Justification::centredLeft, true);
    // Ends just above the button: at scale 1 it covers the 16 px from 17 to 1 above it, within the
    // 18 px strip that resized leaves free.
    g.drawText (updateCaption,
                juce::Rectangle<int> (x + scaled (14.0f), checkUpdatesButton.getY() - scaled (17.0f),
                                      juce::jmax (width - scaled (28.0f), 0), scaled (16.0f)),
                juce::Justification::centredLeft, true);
}

void SettingsPopoverOverlay::paintFooter (juce::Graphics& g) const
{
    int footerHeight = scaled (32.0f);
    if (footerHeight < 1)
        footerHeight = 0;
    const int margin = scaled (14.0f);
    const int x = cardBounds.getX(), right = cardBounds.getRight();
    const int top = cardBounds.getBottom() - footerHeight;

    // The rule is inset by 10 px on each side, so it needs a card wider than 20 px.
    if (right - 10 > x + 10)
    {
        g.setColour (juce::Colour (footerRuleColour));
        g.fillRect (x + 10, top, right - 10 - (x + 10), 1);
    }

    g.setColour (juce::Colour (Palette::grey));
    g.setFont (scaledDefaultFont (11.0f, false));
    g.drawText (juce::String ("Tamsio v") + versionText,
                juce::Rectangle<int> (x + margin, top, juce::jmax (cardBounds.getWidth() - 2 * margin, 0), footerHeight),
                juce::Justification::centredLeft, true);
}
