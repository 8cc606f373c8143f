#pragma once

#include "editor/EmbeddedKeyboardFocus.h"

#include <clap/ext/gui.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The processor's editor embedded in a host window (X11 on Linux): whatever
// createEditor returns, sized in physical pixels as the CLAP window API asks,
// with resize limits and aspect ratio taken from the editor's constrainer.
// Resizes the editor makes itself go to the host as resize requests. Main
// thread only.
class ClapEditorHost : private juce::ComponentListener
{
public:
    // The CLAP window API of the platform's embedded windows.
   #if JUCE_WINDOWS
    static constexpr const char* windowApi = CLAP_WINDOW_API_WIN32;
   #else
    static constexpr const char* windowApi = CLAP_WINDOW_API_X11;
   #endif

    // Null when the processor has no editor.
    static std::unique_ptr<ClapEditorHost> create (juce::AudioProcessor& processor,
                                                   const clap_host_t& host, const clap_host_gui_t* hostGui);
    ~ClapEditorHost() override;

    bool setParent (const clap_window_t& window);
    void setVisible (bool shouldBeVisible);

    juce::Point<int> size() const;
    bool canResize() const;
    void resizeHints (clap_gui_resize_hints_t& hints) const;
    juce::Point<int> adjustedSize (juce::Point<int> wanted) const;
    bool setSize (juce::Point<int> wanted);

private:
    ClapEditorHost (std::unique_ptr<juce::AudioProcessorEditor> editor,
                    const clap_host_t& host, const clap_host_gui_t* hostGui);

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    double physicalScale() const;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<EmbeddedKeyboardFocus> keyboardFocus;
    const clap_host_t& host;
    const clap_host_gui_t* hostGui;
    bool resizingForHost = false;
    juce::Point<int> hostSize;  // the editor's size as the host last set or accepted it
};
