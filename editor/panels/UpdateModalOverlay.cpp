/*
 * Draws and runs a card that reports on an update check. setState stores the state, version and
 * link; the title, body and caption colour are worked out from them on each paint, and mainAction
 * reads them on a click. The resized method sets cardBounds, which painting and the outside-click
 * test then rely on. Pages open through the owner's onOpenLink, and close only calls onClose: the
 * panel does not hide itself.
 */
#include "editor/panels/UpdateModalOverlay.h"

#include "editor/controls/Palette.h"
#include "editor/controls/UiScale.h"
#include "editor/update/MakerSites.h"
#include "editor/update/UpdateUrlRules.h"

namespace
{
    const juce::String runningVersion = TAMSIO_VERSION_STRING;

    // Scales a design size to whole pixels: at a uiScale of 1.5, 28 becomes 42.
    int r (float size)
    {
        return juce::roundToInt (size * uiScale);
    }
}

// Runs while the panel is still being built, as changelogLink is one of its members, so the
// constructor may only keep the reference.
UpdateModalOverlay::ChangelogLink::ChangelogLink (UpdateModalOverlay& owner)
    : juce::HyperlinkButton ("View Changelog", juce::URL (MakerSites::changelogPage())), panel (owner)
{
}

// The page opens through the panel's opener, and the panel stays open.
void UpdateModalOverlay::ChangelogLink::clicked()
{
    panel.openLink (getURL().toString (false));
}

// The link starts on the downloads page, so downloadUrl is filled before the first setState. The
// click handlers may capture this because the buttons are members and go with the panel.
UpdateModalOverlay::UpdateModalOverlay (std::function<void()> onCloseToCall)
    : onClose (std::move (onCloseToCall)),
      downloadUrl (MakerSites::downloadsPage())
{
    closeButton.setButtonText (juce::String::charToString (0x00d7));
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    mainButton.onClick = [this] { mainAction(); };
    addAndMakeVisible (mainButton);

    changelogLink.setColour (juce::HyperlinkButton::textColourId, juce::Colour (Palette::lavender));
    changelogLink.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (changelogLink);
}

UpdateModalOverlay::~UpdateModalOverlay() = default;

void UpdateModalOverlay::setState (UpdateModalState newState, const juce::String& version, const juce::String& url)
{
    state = newState;
    // Stored before the switch because the button text reads it: 1.2.0 gives "Download v1.2.0 ->".
    latestVersion = version;
    downloadUrl = UpdateUrlRules::makersHosts().allows (url) ? url : MakerSites::downloadsPage();

    switch (state)
    {
        case UpdateModalState::Checking:
            mainButton.setButtonText ("Close");
            changelogLink.setVisible (false);
            break;
        case UpdateModalState::UpToDate:
            mainButton.setButtonText ("OK");
            changelogLink.setVisible (true);
            break;
        case UpdateModalState::UpdateAvailable:
            mainButton.setButtonText ("Download v" + latestVersion + " ->");
            changelogLink.setVisible (true);
            break;
        case UpdateModalState::CheckFailed:
            mainButton.setButtonText ("Open My Downloads");
            changelogLink.setVisible (false);
            // Replaces even a link the rules accepted, so the page matches what the button says it
            // opens.
            downloadUrl = MakerSites::downloadsPage();
            break;
    }

    resized();
    // The title, body and caption are painted here rather than held by child components, so a new
    // state shows only after a repaint.
    repaint();
}

juce::String UpdateModalOverlay::getTitle() const
{
    switch (state)
    {
        case UpdateModalState::Checking:        return "Checking for Updates...";
        case UpdateModalState::UpToDate:        return "You're Up to Date!";
        case UpdateModalState::UpdateAvailable: return "Update Available: v" + latestVersion;
        case UpdateModalState::CheckFailed:     return "Couldn't Check for Updates";
    }
    return {};
}

juce::String UpdateModalOverlay::getBody() const
{
    switch (state)
    {
        case UpdateModalState::Checking:
            return "Current version: v" + runningVersion;
        case UpdateModalState::UpToDate:
            return "You are running the latest version of Tamsio (v" + runningVersion + ").";
        case UpdateModalState::UpdateAvailable:
            return "A newer version of Tamsio is ready to download.\nYou are currently running v" + runningVersion + ".";
        case UpdateModalState::CheckFailed:
            return "Could not reach the update server.\nVisit My Downloads anytime to check manually.";
    }
    return {};
}

void UpdateModalOverlay::close()
{
    if (onClose)
        onClose();
}

void UpdateModalOverlay::openLink (const juce::String& url)
{
    if (onOpenLink)
        onOpenLink (juce::URL (url));
}

void UpdateModalOverlay::mainAction()
{
    // Only these two states have a page to open; the others just close. The link goes out first,
    // so downloadUrl is read before the owner's onClose can change the panel.
    if (state == UpdateModalState::UpdateAvailable || state == UpdateModalState::CheckFailed)
        openLink (downloadUrl);
    close();
}

void UpdateModalOverlay::mouseDown (const juce::MouseEvent& event)
{
    if (! cardBounds.contains (event.getPosition()))
        close();
}

void UpdateModalOverlay::resized()
{
    const int w = r (410.0f), h = r (248.0f);
    cardBounds = { (getWidth() - w) / 2, (getHeight() - h) / 2, w, h };

    closeButton.setBounds (cardBounds.getRight() - r (38.0f), cardBounds.getY() + r (10.0f), r (28.0f), r (28.0f));

    // Rows are taken from the bottom up. At scale 1 the inner height is 204: the link takes 24, a
    // gap 8 and the button 38, so the button starts 156 below the card's top, clear of the body
    // text, which ends at 138. The jmin calls keep a row from taking more than is left.
    auto inner = cardBounds.reduced (r (28.0f), r (22.0f));
    changelogLink.setFont (scaledFont (13.0f, true), false, juce::Justification::centred);
    changelogLink.setBounds (inner.removeFromBottom (juce::jmin (inner.getHeight(), r (24.0f))));
    inner.removeFromBottom (juce::jmin (inner.getHeight(), r (8.0f)));
    mainButton.setBounds (inner.removeFromBottom (juce::jmin (inner.getHeight(), r (38.0f))));
}

void UpdateModalOverlay::paint (juce::Graphics& g)
{
    // The cast picks withAlpha's 0 to 255 overload; a plain int would be ambiguous with the float
    // one. 0x9e is 158 of 255, about 62 percent.
    g.fillAll (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x9e)));
    paintCard (g);
    paintTexts (g);
}

void UpdateModalOverlay::paintCard (juce::Graphics& g) const
{
    const auto card = cardBounds.toFloat();
    constexpr float radius = 14.0f;

    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0xa6)));
    g.fillRoundedRectangle (card.translated (0.0f, 10.0f), radius);

    g.setColour (juce::Colour (0xfa0d111e));
    g.fillRoundedRectangle (card, radius);

    g.setColour (juce::Colour (Palette::accent).withAlpha (static_cast<juce::uint8> (0x8c)));
    // A stroke is centred on its path, so the inset keeps the line at the card's edge. With empty
    // bounds the width would be -1, which jmax turns into 0.
    g.drawRoundedRectangle (card.getX() + 0.5f, card.getY() + 0.5f,
                            juce::jmax (card.getWidth() - 1.0f, 0.0f), juce::jmax (card.getHeight() - 1.0f, 0.0f),
                            radius, 1.2f);
}

juce::Colour UpdateModalOverlay::captionColour() const
{
    switch (state)
    {
        case UpdateModalState::UpdateAvailable: return juce::Colour (Palette::violetLight);
        case UpdateModalState::CheckFailed:     return juce::Colour (Palette::amber);
        case UpdateModalState::Checking:
        case UpdateModalState::UpToDate:        break;
    }
    return juce::Colour (Palette::lavender);
}

void UpdateModalOverlay::paintTexts (juce::Graphics& g) const
{
    const int x = cardBounds.getX(), y = cardBounds.getY(), w = cardBounds.getWidth();

    g.setColour (captionColour());
    g.setFont (scaledFont (12.0f, true));
    g.drawText ("SOFTWARE UPDATE", juce::Rectangle<int> (x, y + r (22.0f), w, r (18.0f)), juce::Justification::centred, true);

    g.setColour (juce::Colour (Palette::white));
    g.setFont (scaledFont (19.0f, true));
    g.drawText (getTitle(), juce::Rectangle<int> (x + r (24.0f), y + r (46.0f), w - r (48.0f), r (28.0f)),
                juce::Justification::centred, true);

    g.setColour (juce::Colour (Palette::textOff));
    g.setFont (scaledFont (13.5f, false));
    // At most three lines: a body with its own line break makes two, and the third leaves room for
    // one wrap.
    g.drawFittedText (getBody(), juce::Rectangle<int> (x + r (28.0f), y + r (82.0f), w - r (56.0f), r (56.0f)),
                      juce::Justification::centred, 3, 0.0f);
}
