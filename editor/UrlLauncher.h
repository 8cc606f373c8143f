#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// Opens web pages and folders with the system's opener, started with an
// argument list so that no shell ever reads a link or a path. Tests replace
// startOpener to record what would have been opened.
class UrlLauncher
{
public:
    UrlLauncher();
    virtual ~UrlLauncher();

    // Only https links are opened; anything else is refused.
    bool openLink (const juce::URL& link);
    // Opens a folder in the system's file browser; false when it does not exist.
    bool openFolder (const juce::File& folder);

    // The opener's command line for one target: the program, then the target
    // as its single argument.
    static juce::StringArray openerArguments (const juce::String& target);

protected:
    virtual bool startOpener (const juce::StringArray& arguments);

private:
    void forgetFinishedOpeners();

    // Kept until they finish, so that each one is reaped instead of lingering.
    std::vector<std::unique_ptr<juce::ChildProcess>> runningOpeners;

    JUCE_DECLARE_NON_COPYABLE (UrlLauncher)
};
