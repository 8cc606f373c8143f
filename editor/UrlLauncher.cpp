#include "editor/UrlLauncher.h"

#include <algorithm>

namespace
{
    // A link is handed over only when it is a plain https address: no white
    // space or control characters that an opener could split or misread.
    bool isPlainHttpsLink (const juce::String& text)
    {
        if (! text.startsWith ("https://") || text.length() <= 8)
            return false;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c <= 0x20 || c == 0x7f)
                return false;
        }
        return true;
    }
}

UrlLauncher::UrlLauncher() = default;

UrlLauncher::~UrlLauncher()
{
    forgetFinishedOpeners();
}

juce::StringArray UrlLauncher::openerArguments (const juce::String& target)
{
    return { "xdg-open", target };
}

bool UrlLauncher::openLink (const juce::URL& link)
{
    const auto text = link.toString (true);
    if (! isPlainHttpsLink (text))
        return false;
    return startOpener (openerArguments (text));
}

bool UrlLauncher::openFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;
    return startOpener (openerArguments (folder.getFullPathName()));
}

bool UrlLauncher::startOpener (const juce::StringArray& arguments)
{
    forgetFinishedOpeners();

   #if JUCE_LINUX || JUCE_BSD
    auto opener = std::make_unique<juce::ChildProcess>();
    if (! opener->start (arguments, 0))
        return false;
    runningOpeners.push_back (std::move (opener));
    return true;
   #else
    // Elsewhere the framework hands the target straight to the system's
    // document opener, without a shell in between.
    return juce::Process::openDocument (arguments[1], {});
   #endif
}

void UrlLauncher::forgetFinishedOpeners()
{
    // isRunning reaps an opener that has exited.
    runningOpeners.erase (std::remove_if (runningOpeners.begin(), runningOpeners.end(),
                                          [] (const auto& opener) { return ! opener->isRunning(); }),
                          runningOpeners.end());
}
