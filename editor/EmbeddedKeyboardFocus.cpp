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
    if (hostWindow == nullptr)
        return;

    const bool needsKeys = editorNeedsKeys();
    // Only a change asks the window system: settle also runs on every tick.
    auto* peer = editor.getPeer();
    const auto keysNow = std::make_pair (peer != nullptr ? peer->getNativeHandle() : nullptr, needsKeys);
    if (keysNow != keysChosen)
    {
        takeKeysUnderThePointer (needsKeys);
        keysChosen = keysNow;
    }
    if (! needsKeys && editorWindowHasInputFocus())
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

void EmbeddedKeyboardFocus::takeKeysUnderThePointer (bool) const
{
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

// X gives a key to the window under the pointer when that lies inside the
// window with the input focus, so the editor's window under the pointer would
// still catch the host's keys; without asking for them there, X passes them
// up to the host's window.
void EmbeddedKeyboardFocus::takeKeysUnderThePointer (bool shouldTake) const
{
    auto* peer = editor.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    auto* display = windowSystem->getDisplay();
    const auto window = reinterpret_cast<::Window> (peer->getNativeHandle());
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) == 0)
        return;

    constexpr long keys = KeyPressMask | KeyReleaseMask;
    const long mask = shouldTake ? (attributes.your_event_mask | keys) : (attributes.your_event_mask & ~keys);
    if (mask != attributes.your_event_mask)
        juce::X11Symbols::getInstance()->xSelectInput (display, window, mask);
}

// A host takes its own keys in its top-level window: the child window it
// lends an editor may pass them to the editor or drop them. The top-level is
// the one a window manager marks with WM_STATE, else the last below the root.
void* EmbeddedKeyboardFocus::hostWindowOf (juce::ComponentPeer& peer)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return nullptr;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto wmState = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_STATE");
    ::Window window = reinterpret_cast<::Window> (peer.getNativeHandle()), topLevel = 0, managed = 0;
    for (;;)
    {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int childCount = 0;
        const auto found = juce::X11Symbols::getInstance()->xQueryTree (display, window, &root, &parent, &children, &childCount);
        if (children != nullptr)
            juce::X11Symbols::getInstance()->xFree (children);
        if (found == 0 || parent == root || parent == 0)
            break;

        window = topLevel = parent;
        if (managed == 0 && wmState != None
            && juce::XWindowSystemUtilities::GetXProperty (display, window, wmState, 0, 1, false, AnyPropertyType).numItems > 0)
            managed = window;
    }
    return reinterpret_cast<void*> (managed != 0 ? managed : topLevel);
}

#endif
