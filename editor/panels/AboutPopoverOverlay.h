#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The about card: the product mark, name, credit, version and three links,
// centred over a dimmed layer that covers the whole editor.
class AboutPopoverOverlay : public juce::Component
{
public:
    explicit AboutPopoverOverlay (std::function<void()> onCloseToCall);
    ~AboutPopoverOverlay() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Rectangle<int> getCardBounds() const noexcept { return cardBounds; }

    std::function<void()> onClose;

    // Opens a link's page; the editor hands it its launcher, so the links never
    // go through the framework's shell-based browser launch. Empty: links do nothing.
    std::function<void (const juce::URL&)> onOpenLink;

    // A hyperlink whose click goes to the panel's opener instead of the framework's.
    class Link : public juce::HyperlinkButton
    {
    public:
        Link (const juce::String& linkText, const juce::URL& target, const std::function<void (const juce::URL&)>& opener);
        void clicked() override;
        void clicked (const juce::ModifierKeys&) override { clicked(); }

    private:
        const std::function<void (const juce::URL&)>& openLink;
    };

    juce::Rectangle<int> cardBounds;
    juce::TextButton closeButton;
    Link makerLink;
    Link siteLink;
    Link manualLink;

private:
    void paintMark (juce::Graphics& g) const;
    void paintProductName (juce::Graphics& g) const;
    void paintTexts (juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPopoverOverlay)
};
