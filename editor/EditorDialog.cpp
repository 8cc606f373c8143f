/*
 * Draws a message card over a dimmed parent component and reports which button or key closed it.
 * The caller adds fields and buttons, then calls showOver, which covers the parent and takes the
 * keyboard focus. Clicks and keys both end in dismiss, which hides the dialog and later passes the
 * result to onDismissed. Layout and painting both start from cardBounds, so the child components
 * and the drawn card stay aligned.
 */
#include "editor/EditorDialog.h"

#include "editor/HostKeyboard.h"

namespace
{
    constexpr std::uint32_t dimLayer = 0x66000000;
    constexpr int edge = 20;            // card padding
    constexpr int titleHeight = 24;
    constexpr int messageLineHeight = 22;
    constexpr int maximumMessageLines = 3;
    constexpr int fieldHeight = 26;
    constexpr int gap = 12;
    constexpr int buttonGap = 16;
    constexpr int minimumCardWidth = 350;
    constexpr int minimumButtonWidth = 80;
    constexpr float cornerSize = 4.0f;
}

// The fonts and the button height are read from frameworkLook in the initialiser list, so the
// class must declare frameworkLook ahead of them.
EditorDialog::EditorDialog (const juce::String& titleText, const juce::String& messageText)
    : titleFont (frameworkLook.getAlertWindowTitleFont()),
      messageFont (frameworkLook.getAlertWindowMessageFont()),
      buttonHeight (frameworkLook.getAlertWindowButtonHeight()),
      title (titleText), message (messageText)
{
    setLookAndFeel (&frameworkLook);
    // Return and Escape reach the dialog while it is shown, also without a
    // text field; a click on the card leaves the field its keyboard focus.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setInterceptsMouseClicks (true, true);
}

EditorDialog::~EditorDialog()
{
    // Lets go of frameworkLook before the members are destroyed; JUCE expects no component to be
    // using a look and feel when it is deleted.
    setLookAndFeel (nullptr);
}

void EditorDialog::addTextEditor (const juce::String& name, const juce::String& initialText)
{
    auto editor = std::make_unique<juce::TextEditor> (name);
    editor->setText (initialText, false);
    editor->setSelectAllWhenFocused (true);
    // Unconsumed, these keys travel up to keyPressed, so button shortcuts on them also work while
    // the user types in a field.
    editor->setEscapeAndReturnKeysConsumed (false);
    addAndMakeVisible (*editor);
    textEditors.push_back (std::move (editor));
    resized();
}

void EditorDialog::addButton (const juce::String& text, int returnValue, const juce::KeyPress& shortcut)
{
    auto button = std::make_unique<juce::TextButton> (text);
    button->onClick = [this, returnValue] { dismiss (returnValue); };
    HostKeyboard::keepFocusAwayFrom (*button);
    addAndMakeVisible (*button);
    buttons.push_back ({ std::move (button), returnValue, shortcut });
    resized();
}

juce::TextEditor* EditorDialog::getTextEditor (const juce::String& name) const
{
    // With duplicate names the field added first wins. The dialog keeps ownership of the returned
    // pointer.
    for (const auto& editor : textEditors)
        if (editor->getName() == name)
            return editor.get();
    return nullptr;
}

juce::String EditorDialog::getTextEditorContents (const juce::String& name) const
{
    if (const auto* editor = getTextEditor (name))
        return editor->getText();
    return {};
}

juce::TextButton* EditorDialog::getButton (const juce::String& text) const
{
    for (const auto& entry : buttons)
        if (entry.button->getButtonText() == text)
            return entry.button.get();
    return nullptr;
}

void EditorDialog::showOver (juce::Component& parent)
{
    parent.addAndMakeVisible (*this);
    setBounds (parent.getLocalBounds());
    // Focus can only be grabbed by a component that is showing, so the dialog is added and made
    // visible first.
    toFront (true);

    if (! textEditors.empty())
    {
        textEditors.front()->grabKeyboardFocus();
        textEditors.front()->selectAll();
    }
    else
    {
        grabKeyboardFocus();
    }
}

void EditorDialog::dismiss (int result)
{
    // A second click or key before the message below arrives is ignored, so only the first result
    // is reported.
    if (dismissed)
        return;
    dismissed = true;
    setVisible (false);

    // Reported from a later message: the handler may then delete this dialog,
    // which it must not do from inside the click that dismissed it.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<EditorDialog> (this), result]
    {
        // The dialog was deleted while the message was waiting.
        if (safeThis == nullptr)
            return;
        // A copy, because a handler that deletes the dialog also destroys onDismissed, which would
        // otherwise be the function still running.
        const auto handler = safeThis->onDismissed;
        if (handler)
            handler (result);
    });
}

bool EditorDialog::keyPressed (const juce::KeyPress& key)
{
    // Shortcuts come before the Escape fallback: a button bound to Escape with return value 2
    // reports 2, not 0.
    for (const auto& entry : buttons)
        if (entry.shortcut.isValid() && key == entry.shortcut)
        {
            dismiss (entry.returnValue);
            return true;
        }

    // Escape always gets the user out, also of a dialog without a Cancel button.
    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        dismiss (0);
        return true;
    }
    return false;
}

// The dialog keeps covering the editor when the window is resized under it.
void EditorDialog::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void EditorDialog::mouseDown (const juce::MouseEvent&)
{
    // Clicks beside the card stop here, so nothing behind the dialog gets them.
}

int EditorDialog::buttonWidth (juce::TextButton& button) const
{
    // Both cardBounds and resized measure buttons here, so the card is sized for the same widths
    // that are laid out.
    return juce::jmax (minimumButtonWidth, button.getBestWidthForHeight (buttonHeight));
}

juce::Rectangle<int> EditorDialog::cardBounds() const
{
    const int textWidth = juce::roundToInt (juce::jmax (titleFont.getStringWidthFloat (title),
                                                        messageFont.getStringWidthFloat (message)));

    // Starting one gap below zero leaves gaps only between buttons: two of width 80 give -16 + 96
    // + 96 = 176.
    int buttonsWidth = -buttonGap;
    for (const auto& entry : buttons)
        buttonsWidth += buttonWidth (*entry.button) + buttonGap;

    const int widest = juce::jmax (minimumCardWidth, textWidth + 2 * edge, buttonsWidth + 2 * edge);
    const int width = juce::jmin (widest, juce::roundToInt (static_cast<float> (getWidth()) * 0.9f));

    // Rounds up the number of lines: text 1500 wide in a card 900 wide has 860 to fill, and 2359 /
    // 860 gives 2. Buttons and fields may be added before the dialog has a size; the width is then
    // 0, and jmax keeps the divisor at 1.
    const int lines = juce::jlimit (1, maximumMessageLines, (textWidth + width - 2 * edge - 1) / juce::jmax (width - 2 * edge, 1));
    const int fieldsHeight = static_cast<int> (textEditors.size()) * (fieldHeight + gap);
    const int height = edge + titleHeight + (message.isEmpty() ? 0 : 8 + lines * messageLineHeight)
                       + gap + fieldsHeight + buttonHeight + edge;

    return juce::Rectangle<int> (width, juce::jmin (height, getHeight())).withCentre (getLocalBounds().getCentre());
}

juce::Rectangle<int> EditorDialog::textArea (juce::Rectangle<int> card) const
{
    return card.reduced (edge, 0).withTrimmedTop (edge);
}

void EditorDialog::resized()
{
    const auto card = cardBounds();
    auto area = card.reduced (edge);

    auto buttonRow = area.removeFromBottom (buttonHeight);
    // Must add up as in cardBounds. If the row is wider than the card allows, the last buttons get
    // only what is left.
    int rowWidth = -buttonGap;
    for (const auto& entry : buttons)
        rowWidth += buttonWidth (*entry.button) + buttonGap;
    buttonRow = buttonRow.withSizeKeepingCentre (juce::jmin (rowWidth, buttonRow.getWidth()), buttonHeight);
    for (const auto& entry : buttons)
    {
        entry.button->setBounds (buttonRow.removeFromLeft (buttonWidth (*entry.button)));
        buttonRow.removeFromLeft (buttonGap);
    }

    area.removeFromBottom (gap);
    // Space is taken from the bottom up, so going backwards puts the first field on top, where
    // paint expects it when it ends the message above that field.
    for (auto it = textEditors.rbegin(); it != textEditors.rend(); ++it)
    {
        (*it)->setBounds (area.removeFromBottom (fieldHeight));
        area.removeFromBottom (gap);
    }
}

void EditorDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (dimLayer));

    const auto card = cardBounds();
    g.setColour (findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (card.toFloat(), cornerSize);
    g.setColour (findColour (juce::AlertWindow::outlineColourId));
    // The outline is 2 thick and centred on its path, so moving it in by 1 keeps it inside the
    // card.
    g.drawRoundedRectangle (card.toFloat().reduced (1.0f), cornerSize, 2.0f);

    auto text = textArea (card);
    g.setColour (findColour (juce::AlertWindow::textColourId));
    g.setFont (titleFont);
    g.drawFittedText (title, text.removeFromTop (titleHeight), juce::Justification::centred, 1);

    if (message.isNotEmpty())
    {
        text.removeFromTop (8);
        // Without fields, this leaves just the height cardBounds reserved: for two lines, 44
        // between the title's gap and the gap above the buttons. If the card was cut to the
        // dialog's height, the message still gets one line.
        const int bottom = textEditors.empty() ? card.getBottom() - edge - buttonHeight - gap
                                               : textEditors.front()->getY() - gap;
        g.setFont (messageFont);
        g.drawFittedText (message, text.withHeight (juce::jmax (bottom - text.getY(), messageLineHeight)),
                          juce::Justification::centredTop, maximumMessageLines);
    }
}
