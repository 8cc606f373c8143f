/*
 * Translates the host's GUI calls into operations on the ClapEditorHost that ClapPlugin owns.
 * create has to succeed first: operations on the editor pass through withEditor, which takes
 * message thread access, looks the editor up and answers false while there is none. Sizes cross
 * this layer as unsigned values and become int for the editor host and back.
 */
#include "ClapExtensions.h"
#include "ClapPlugin.h"

#include <cstring>

namespace
{
    // Calls one of the editor host's operations once the editor exists.
    template <typename Operation>
    bool withEditor (const clap_plugin_t* plugin, Operation&& operation)
    {
        auto& self = ClapPlugin::of (plugin);
        // Access is taken before the editor pointer is read and held until the operation returns,
        // so lookup and use happen under one hold.
        const ScopedMessageThreadAccess access;
        auto* editor = self.editor();
        return editor != nullptr && operation (*editor);
    }

    // The editor lives embedded in a host window; floating windows are not offered.
    bool isApiSupported (const clap_plugin_t*, const char* api, bool isFloating)
    {
        // The null test comes before strcmp, and the comparison is by content since the host may
        // pass its own string.
        return ! isFloating && api != nullptr && std::strcmp (api, ClapEditorHost::windowApi) == 0;
    }

    bool getPreferredApi (const clap_plugin_t*, const char** api, bool* isFloating)
    {
        if (api == nullptr || isFloating == nullptr)
            return false;

        *api = ClapEditorHost::windowApi;
        *isFloating = false;
        return true;
    }

    bool create (const clap_plugin_t* plugin, const char* api, bool isFloating)
    {
        // An unsupported API is refused before an editor is built. A repeated create succeeds and
        // keeps the existing editor, because createEditor builds one only when none is there.
        return isApiSupported (plugin, api, isFloating) && ClapPlugin::of (plugin).createEditor();
    }

    void destroy (const clap_plugin_t* plugin)
    {
        ClapPlugin::of (plugin).destroyEditor();
    }

    // The framework reads the display's scale itself.
    bool setScale (const clap_plugin_t*, double)
    {
        // False tells the host that its scale was not taken over.
        return false;
    }

    bool getSize (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height)
    {
        // Both pointers are tested before the lambda writes through them, and they stay untouched
        // when there is no editor.
        return width != nullptr && height != nullptr && withEditor (plugin, [&] (ClapEditorHost& editor)
        {
            const auto size = editor.size();
            *width = static_cast<uint32_t> (size.x);
            *height = static_cast<uint32_t> (size.y);
            return true;
        });
    }

    bool canResize (const clap_plugin_t* plugin)
    {
        return withEditor (plugin, [] (ClapEditorHost& editor) { return editor.canResize(); });
    }

    bool getResizeHints (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints)
    {
        return hints != nullptr && withEditor (plugin, [hints] (ClapEditorHost& editor)
        {
            editor.resizeHints (*hints);
            return true;
        });
    }

    bool adjustSize (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height)
    {
        return width != nullptr && height != nullptr && withEditor (plugin, [&] (ClapEditorHost& editor)
        {
            // width and height are read as the wanted size and then overwritten with the nearest
            // answer of the editor host; the size of the editor itself is left to setSize.
            const auto adjusted = editor.adjustedSize ({ static_cast<int> (*width), static_cast<int> (*height) });
            *width = static_cast<uint32_t> (adjusted.x);
            *height = static_cast<uint32_t> (adjusted.y);
            return true;
        });
    }

    bool setSize (const clap_plugin_t* plugin, uint32_t width, uint32_t height)
    {
        return withEditor (plugin, [=] (ClapEditorHost& editor)
        {
            return editor.setSize ({ static_cast<int> (width), static_cast<int> (height) });
        });
    }

    bool setParent (const clap_plugin_t* plugin, const clap_window_t* window)
    {
        return window != nullptr && withEditor (plugin, [window] (ClapEditorHost& editor) { return editor.setParent (*window); });
    }

    bool setTransient (const clap_plugin_t*, const clap_window_t*)
    {
        // A transient parent concerns floating windows, which isApiSupported refuses.
        return false;
    }

    void suggestTitle (const clap_plugin_t*, const char*) {}

    bool show (const clap_plugin_t* plugin)
    {
        return withEditor (plugin, [] (ClapEditorHost& editor) { editor.setVisible (true); return true; });
    }

    bool hide (const clap_plugin_t* plugin)
    {
        return withEditor (plugin, [] (ClapEditorHost& editor) { editor.setVisible (false); return true; });
    }
}

// The initialisers are positional and must follow the field order of clap_plugin_gui_t. Several
// share a signature, such as show and hide or getSize and adjustSize, so swapping them would still
// compile.
const clap_plugin_gui_t ClapExtensions::gui {
    isApiSupported, getPreferredApi, create, destroy, setScale, getSize, canResize, getResizeHints,
    adjustSize, setSize, setParent, setTransient, suggestTitle, show, hide
};
