#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the update panel shows: a requested check under way, or how it went.
enum class UpdateModalState : int
{
    Checking = 0,
    UpToDate = 1,
    UpdateAvailable = 2,
    CheckFailed = 3
};

// The "SOFTWARE UPDATE" panel: a dimmed layer over the whole editor with a
// centred card that says how a requested update check went and offers the
// next step. It never starts a check itself; the editor moves it from state
// to state.
class UpdateModalOverlay : public juce::Component
{
public:
    explicit UpdateModalOverlay (std::function<void()> onCloseToCall);
    ~UpdateModalOverlay() override;

    // The only way the editor changes the panel. A link the maker's link
    // rules refuse, or none, gives the downloads page.
    void setState (UpdateModalState newState, const juce::String& version, const juce::String& url);

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The texts the card shows in the current state.
    juce::String getTitle() const;
    juce::String getBody() const;

    std::function<void()> onClose;

    // Opens a web page; the editor hands it its launcher, so no page goes
    // through the framework's shell-based browser launch. Empty: nothing opens.
    std::function<void (const juce::URL&)> onOpenLink;

    UpdateModalState state = UpdateModalState::Checking;
    juce::String latestVersion;
    juce::String downloadUrl;
    juce::Rectangle<int> cardBounds;
    juce::TextButton closeButton;
    juce::TextButton mainButton { "OK" };

    // A hyperlink whose click goes to the panel's opener.
    class ChangelogLink : public juce::HyperlinkButton
    {
    public:
        explicit ChangelogLink (UpdateModalOverlay& owner);
        void clicked() override;
        void clicked (const juce::ModifierKeys&) override { clicked(); }

    private:
        UpdateModalOverlay& panel;
    };

    ChangelogLink changelogLink { *this };

private:
    void close();
    void mainAction();
    void openLink (const juce::String& url);
    juce::Colour captionColour() const;

    void paintCard (juce::Graphics& g) const;
    void paintTexts (juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateModalOverlay)
};
