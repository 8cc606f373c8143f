#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// A dialog shown inside the editor rather than as a desktop window of its own,
// which a host could put behind its window or keep from the keyboard: a card
// in the framework's default alert look over a dimmed layer that covers the
// whole editor and keeps clicks away from it. Its owner keeps it alive; the
// result reaches onDismissed on a later message, so the handler may replace
// or delete the dialog.
class EditorDialog : public juce::Component
{
public:
    EditorDialog (const juce::String& title, const juce::String& message);
    ~EditorDialog() override;

    // A one-line text field under the message.
    void addTextEditor (const juce::String& name, const juce::String& initialText);
    // Buttons are laid out left to right in the order they are added; the
    // shortcut (Return, Escape) presses the button from anywhere in the dialog.
    // Escape without a button of its own dismisses with 0.
    void addButton (const juce::String& text, int returnValue, const juce::KeyPress& shortcut);

    juce::String getTextEditorContents (const juce::String& name) const;
    juce::TextEditor* getTextEditor (const juce::String& name) const;
    juce::TextButton* getButton (const juce::String& text) const;
    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getMessage() const noexcept { return message; }
    bool isDismissed() const noexcept { return dismissed; }

    // Covers the parent, shows the dialog and gives the keyboard to its text
    // field (or to itself when it has none).
    void showOver (juce::Component& parent);
    // Hides the dialog and reports the result once.
    void dismiss (int result);

    std::function<void (int result)> onDismissed;

    bool keyPressed (const juce::KeyPress& key) override;
    void parentSizeChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct DialogButton
    {
        std::unique_ptr<juce::TextButton> button;
        int returnValue;
        juce::KeyPress shortcut;
    };

    int buttonWidth (juce::TextButton& button) const;
    juce::Rectangle<int> cardBounds() const;
    juce::Rectangle<int> textArea (juce::Rectangle<int> card) const;

    // The framework's own look for the card, its field and its buttons,
    // whatever look the editor gives its other children.
    juce::LookAndFeel_V4 frameworkLook;
    const juce::Font titleFont, messageFont;
    const int buttonHeight;
    juce::String title, message;
    std::vector<std::unique_ptr<juce::TextEditor>> textEditors;
    std::vector<DialogButton> buttons;
    bool dismissed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorDialog)
};
