/*
 * Keeps two sizes in step: the editor's own in logical pixels and the host's in physical ones,
 * converted through physicalScale() at each crossing. Host sizes run through adjustedSize(), which
 * applies the constrainer, and reach the editor in setSize(). Resizes that start in the editor
 * arrive at componentMovedOrResized() and leave as requests. Both paths share hostSize, the
 * logical size to fall back on, and resizingForHost, which stops a resize made for the host from
 * being sent back to it.
 */
#include "ClapEditorHost.h"

#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace
{
    void* nativeHandleOf (const clap_window_t& window)
    {
       #if JUCE_WINDOWS
        return window.win32;
       #else
        // An X11 window is an integer id, not a pointer, so it is carried in the pointer's bits.
        return reinterpret_cast<void*> (window.x11);
       #endif
    }

    // The smallest whole-number width and height with this ratio (within a
    // millionth), from the continued fraction of the ratio.
    std::pair<std::uint32_t, std::uint32_t> aspectAsWholeNumbers (double ratio)
    {
        constexpr std::int64_t largestTerm = 1000000;
        // Each pair holds the current and previous convergent, seeded so that the first term gives
        // floor(ratio) / 1. For 1.5 the terms 1 and 2 give 1/1, then 2 * 1 + 1 = 3 over 2 * 1 + 0
        // = 2, and 3/2 ends the loop.
        std::int64_t width = 1, previousWidth = 0, height = 0, previousHeight = 1;
        double remainder = ratio;

        for (int term = 0; term < 32; ++term)
        {
            const auto whole = static_cast<std::int64_t> (std::floor (remainder));
            const auto nextWidth = whole * width + previousWidth;
            const auto nextHeight = whole * height + previousHeight;
            if (nextWidth > largestTerm || nextHeight > largestTerm)
                break;

            previousWidth = std::exchange (width, nextWidth);
            previousHeight = std::exchange (height, nextHeight);

            // A fraction near zero means the expansion has ended; going on would divide by it
            // below.
            const double fraction = remainder - static_cast<double> (whole);
            if (std::abs (static_cast<double> (width) / static_cast<double> (height) - ratio) < 1.0e-6 * ratio
                || fraction < 1.0e-12)
                break;

            remainder = 1.0 / fraction;
        }

        // Height is still 0 when the very first term is over the limit, hence the floor of 1.
        return { static_cast<std::uint32_t> (width), static_cast<std::uint32_t> (std::max<std::int64_t> (1, height)) };
    }

    // The largest size inside the wanted one whose height is the width's at
    // the fixed aspect ratio, to the nearest pixel, both held to the limits
    // (or, when no such size fits, the smallest). Taken from the width as the
    // editor opens, so the largest window is the limits' own size and not a
    // pixel narrower, as a ratio fitted from the height would give.
    juce::Point<int> fittedToAspectRatio (juce::Point<int> wanted, const juce::ComponentBoundsConstrainer& limits)
    {
        const double ratio = limits.getFixedAspectRatio();
        const auto fromWidth = [&] (int width)
        {
            // The width is clamped before the height is derived from it, so the height follows the
            // width really used. Clamping the height afterwards can bend the ratio where the
            // limits themselves do not match it.
            width = juce::jlimit (limits.getMinimumWidth(), limits.getMaximumWidth(), width);
            return juce::Point<int> (width, juce::jlimit (limits.getMinimumHeight(), limits.getMaximumHeight(),
                                                          juce::roundToInt (width / ratio)));
        };
        const auto fromHeight = [&] (int height)
        {
            height = juce::jlimit (limits.getMinimumHeight(), limits.getMaximumHeight(), height);
            return juce::Point<int> (juce::jlimit (limits.getMinimumWidth(), limits.getMaximumWidth(),
                                                   juce::roundToInt (height * ratio)), height);
        };
        const auto fits = [wanted] (juce::Point<int> size) { return size.x <= wanted.x && size.y <= wanted.y; };
        // Widened before multiplying, so large sizes do not overflow int.
        const auto area = [] (juce::Point<int> size) { return static_cast<std::int64_t> (size.x) * size.y; };

        const auto byWidth = fromWidth (wanted.x), byHeight = fromHeight (wanted.y);
        // With a ratio of 1.5 and 900 x 500 wanted, the width gives 900 x 600, which is too tall,
        // and the height gives 750 x 500, which fits and is returned if the limits allow it.
        if (fits (byWidth) != fits (byHeight))
            return fits (byWidth) ? byWidth : byHeight;

        const bool widthLarger = area (byWidth) >= area (byHeight);
        // Here both fit or neither does. If both fit, the equality picks the larger area; if
        // neither does, it picks the smaller.
        return widthLarger == fits (byWidth) ? byWidth : byHeight;
    }
}

std::unique_ptr<ClapEditorHost> ClapEditorHost::create (juce::AudioProcessor& processor,
                                                        const clap_host_t& host, const clap_host_gui_t* hostGui)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return nullptr;

    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<ClapEditorHost> (new ClapEditorHost (std::move (editor), host, hostGui));
}

ClapEditorHost::ClapEditorHost (std::unique_ptr<juce::AudioProcessorEditor> editorToShow,
                                const clap_host_t& hostToAsk, const clap_host_gui_t* guiOfHost)
    : editor (std::move (editorToShow)), host (hostToAsk), hostGui (guiOfHost)
{
    editor->setOpaque (true);
    editor->addComponentListener (this);
    hostSize = { editor->getWidth(), editor->getHeight() };
}

ClapEditorHost::~ClapEditorHost()
{
    // The focus helper was built on the editor and its parent window, so it goes before the editor
    // leaves the desktop.
    keyboardFocus.reset();
    editor->removeComponentListener (this);
    editor->removeFromDesktop();
}

bool ClapEditorHost::setParent (const clap_window_t& window)
{
    // The api string tells which member of the window union is valid, so it is checked before the
    // handle is read.
    if (window.api == nullptr || std::strcmp (window.api, windowApi) != 0)
        return false;

    keyboardFocus.reset();
    editor->addToDesktop (0, nativeHandleOf (window));
    if (! editor->isOnDesktop())
        return false;

    keyboardFocus = std::make_unique<EmbeddedKeyboardFocus> (*editor, nativeHandleOf (window));
    return true;
}

void ClapEditorHost::setVisible (bool shouldBeVisible)
{
    editor->setVisible (shouldBeVisible);
}

double ClapEditorHost::physicalScale() const
{
    double platformScale = 1.0;
    // Before setParent() there is no peer and the primary display stands in, so the scale, and
    // with it size(), may change once the editor is embedded.
    if (auto* peer = editor->getPeer())
        platformScale = peer->getPlatformScaleFactor();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        platformScale = display->scale;

    return platformScale * static_cast<double> (editor->getDesktopScaleFactor());
}

juce::Point<int> ClapEditorHost::size() const
{
    const auto scale = physicalScale();
    return { juce::roundToInt (editor->getWidth() * scale), juce::roundToInt (editor->getHeight() * scale) };
}

bool ClapEditorHost::canResize() const
{
    return editor->isResizable();
}

void ClapEditorHost::resizeHints (clap_gui_resize_hints_t& hints) const
{
    hints = {};
    if (! editor->isResizable())
        return;

    auto* constrainer = editor->getConstrainer();
    if (constrainer == nullptr)
    {
        hints.can_resize_horizontally = hints.can_resize_vertically = true;
        return;
    }

    // Equal minimum and maximum pin that axis. The ratio is passed on further down only if both
    // axes can move.
    hints.can_resize_horizontally = constrainer->getMinimumWidth() < constrainer->getMaximumWidth();
    hints.can_resize_vertically = constrainer->getMinimumHeight() < constrainer->getMaximumHeight();

    const auto ratio = constrainer->getFixedAspectRatio();
    if (ratio > 0.0 && hints.can_resize_horizontally && hints.can_resize_vertically)
    {
        hints.preserve_aspect_ratio = true;
        std::tie (hints.aspect_ratio_width, hints.aspect_ratio_height) = aspectAsWholeNumbers (ratio);
    }
}

juce::Point<int> ClapEditorHost::adjustedSize (juce::Point<int> wanted) const
{
    if (! editor->isResizable())
        return size();

    // Limits and ratio are in logical pixels, so the wanted size is converted, constrained and
    // converted back. Rounding twice can shift it: at scale 1.75, 1000 becomes 571 and returns as
    // 999. The floor of 1 keeps a tiny request from becoming an empty editor.
    const auto scale = physicalScale();
    auto bounds = editor->getBounds().withSize (juce::jmax (1, juce::roundToInt (wanted.x / scale)),
                                                juce::jmax (1, juce::roundToInt (wanted.y / scale)));

    if (auto* constrainer = editor->getConstrainer())
    {
        if (constrainer->getFixedAspectRatio() > 0.0)
        {
            const auto fitted = fittedToAspectRatio ({ bounds.getWidth(), bounds.getHeight() }, *constrainer);
            bounds.setSize (fitted.x, fitted.y);
        }
        else
        {
            // The host drags the window's bottom-right corner.
            constrainer->checkBounds (bounds, editor->getBounds(), {}, false, false, true, true);
        }
    }

    return { juce::roundToInt (bounds.getWidth() * scale), juce::roundToInt (bounds.getHeight() * scale) };
}

bool ClapEditorHost::setSize (juce::Point<int> wanted)
{
    const auto adjusted = adjustedSize (wanted);
    const auto scale = physicalScale();

    hostSize = { juce::roundToInt (adjusted.x / scale), juce::roundToInt (adjusted.y / scale) };
    // Resizing the editor calls componentMovedOrResized() before setSize returns; the flag must
    // already be set, or the host would be asked for the size it has just given.
    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    editor->setSize (hostSize.x, hostSize.y);
    // False tells the caller that the editor took another size than the wanted one.
    return adjusted == wanted;
}

// A host that refuses the editor's own resize keeps its window as it was, so
// the editor goes back to the host's size: it then shows, and stores, the
// size the user really sees.
void ClapEditorHost::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! wasResized || resizingForHost || hostGui == nullptr)
        return;

    const auto physical = size();
    if (hostGui->request_resize (&host, static_cast<std::uint32_t> (physical.x), static_cast<std::uint32_t> (physical.y)))
    {
        // Read from the editor after the call, so a setSize() made by the host during the request
        // is counted too.
        hostSize = { editor->getWidth(), editor->getHeight() };
        return;
    }

    // Going back fires the listener again; without the flag that would send the host a second
    // request.
    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    editor->setSize (hostSize.x, hostSize.y);
}
