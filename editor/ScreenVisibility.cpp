// The X declarations that JUCE keeps behind this switch.
#if defined (__linux__) || defined (__FreeBSD__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "editor/ScreenVisibility.h"

bool ScreenVisibility::isOnScreen (const juce::Component& component)
{
    if (! component.isShowing())
        return false;

    auto* peer = component.getPeer();
    if (peer == nullptr || peer->isMinimised())
        return false;

    return nativeWindowViewable (peer->getNativeHandle());
}

bool ScreenVisibility::nativeWindowViewable (void* nativeHandle)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (nativeHandle == nullptr || windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return true;

    // A round trip to the X server: IsViewable holds only while the window
    // and all of its ancestors are mapped.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (windowSystem->getDisplay(),
                                                               reinterpret_cast<::Window> (nativeHandle), &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
   #else
    juce::ignoreUnused (nativeHandle);
    return true;
   #endif
}
