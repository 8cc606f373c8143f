#if ! defined (_WIN32)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1  // the framework's own X11 connection and symbols
#endif
#include "editor/EmbeddedKeyboardFocus.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

EmbeddedKeyboardFocus::EmbeddedKeyboardFocus (juce::Component& editorToWatch, void* hostWindowHandle)
    : editor (editorToWatch), hostWindow (hostWindowHandle)
{
    editor.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

EmbeddedKeyboardFocus::~EmbeddedKeyboardFocus()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeMouseListener (this);
}

// A click on a text field leaves it the keyboard focus by the time its mouse
// button is up; a click anywhere else leaves none.
void EmbeddedKeyboardFocus::mouseUp (const juce::MouseEvent&)
{
    settle();
}

// A dialog that closes drops the keyboard focus.
void EmbeddedKeyboardFocus::globalFocusChanged (juce::Component*)
{
    settle();
}

void EmbeddedKeyboardFocus::settle()
{
    if (hostWindow != nullptr && ! editorNeedsKeys() && editorWindowHasInputFocus())
        giveInputFocusToHost();
}

bool EmbeddedKeyboardFocus::editorNeedsKeys() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == &editor || editor.isParentOf (focused)) && focused->isShowing();
}

#if JUCE_WINDOWS

bool EmbeddedKeyboardFocus::editorWindowHasInputFocus() const
{
    auto* peer = editor.getPeer();
    if (peer == nullptr)
        return false;

    const auto window = static_cast<HWND> (peer->getNativeHandle());
    const auto focused = GetFocus();
    return focused != nullptr && (focused == window || IsChild (window, focused));
}

void EmbeddedKeyboardFocus::giveInputFocusToHost() const
{
    SetFocus (static_cast<HWND> (hostWindow));
}

void* EmbeddedKeyboardFocus::hostWindowOf (juce::ComponentPeer& peer)
{
    return (GetWindowLongPtr (static_cast<HWND> (peer.getNativeHandle()), GWL_STYLE) & WS_CHILD) != 0
               ? GetParent (static_cast<HWND> (peer.getNativeHandle()))
               : nullptr;
}

#else

bool EmbeddedKeyboardFocus::editorWindowHasInputFocus() const
{
    auto* peer = editor.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return false;

    ::Window focused = 0;
    int revertTo = 0;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xGetInputFocus (windowSystem->getDisplay(), &focused, &revertTo);
    }

    const auto window = reinterpret_cast<::Window> (peer->getNativeHandle());
    return focused != 0 && focused != PointerRoot && windowSystem->isParentWindowOf (window, focused);
}

void EmbeddedKeyboardFocus::giveInputFocusToHost() const
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSetInputFocus (display, reinterpret_cast<::Window> (hostWindow), RevertToParent, CurrentTime);
    juce::X11Symbols::getInstance()->xFlush (display);
}

void* EmbeddedKeyboardFocus::hostWindowOf (juce::ComponentPeer& peer)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return nullptr;

    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int childCount = 0;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto found = juce::X11Symbols::getInstance()->xQueryTree (windowSystem->getDisplay(),
                                                                     reinterpret_cast<::Window> (peer.getNativeHandle()),
                                                                     &root, &parent, &children, &childCount);
    if (children != nullptr)
        juce::X11Symbols::getInstance()->xFree (children);

    return found != 0 && parent != root ? reinterpret_cast<void*> (parent) : nullptr;
}

#endif
