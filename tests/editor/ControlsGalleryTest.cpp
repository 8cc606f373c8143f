/*
 * Builds one component holding buttons and sliders in chosen states, draws it with
 * TamsioLookAndFeel and writes it as a PNG at two values of uiScale. Small helpers make one
 * control each, hand it to keep for ownership and set its state; addRow then places the finished
 * controls, moving down the window row by row. The test asserts that the PNG is written, not what
 * it shows, so the picture is for viewing.
 */
#include "editor/controls/HeaderPillButton.h"
#include "editor/controls/IconButton.h"
#include "editor/controls/ModuleTitleButton.h"
#include "editor/controls/PresetAccentColour.h"
#include "editor/controls/PresetTriggerButton.h"
#include "editor/controls/TamsioLookAndFeel.h"
#include "editor/controls/UiScale.h"
#include "tests/editor/support/EditorSnapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    // Every own button and look-and-feel control in its states, side by side,
    // on the window background: one picture to hold against the drawing rules.
    class Gallery : public juce::Component
    {
    public:
        Gallery()
        {
            // Children without a look-and-feel of their own take it from their parent, so setting
            // it here covers the controls added below.
            setLookAndFeel (&lookAndFeel);
            setSize (width, 520);

            // The last title has no text, so the picture also covers an empty label. A row must
            // fit in the 1000 wide window: this one ends at 12 + 5 x 150 + 4 x 12 = 810.
            addRow ({ title ("DE-CLICK", false, false), title ("DE-CLICK", true, false),
                      title ("DENOISE", false, true), title ("DENOISE", true, true), title ("", true, false) }, 150, 30);
            addRow ({ pill ("ACTIVE", "BYPASSED", 0, true, false), pill ("ACTIVE", "BYPASSED", 0, false, false),
                      pill ("MONO CHECK", "MONO CHECK", 1, true, false), pill ("MONO CHECK", "MONO CHECK", 1, false, true) }, 120, 26);
            addRow ({ icon (0, false, false), icon (1, true, false), icon (2, false, false), icon (3, true, false),
                      icon (2, false, false, false), icon (4, false, false), icon (4, true, false, true, true) }, 30, 28);
            addRow ({ trigger ("INIT - Default", false, false), trigger ("Podcast Host", false, true),
                      trigger ("Harsh S-Sound Fix", true, false), trigger ("A user preset with a very long name", false, false) }, 200, 36);
            addRow ({ text ("RESET CURVE", false, false, false, true), text ("ACX", true, false, false, true),
                      text ("FEMALE", true, false, true, true), text ("FINE-TUNE MODE", false, true, false, true),
                      text ("LOAD", false, false, false, false), text ("FAST", true, false, false, false) }, 130, 28);
            addRow ({ bar ("STRENGTH", 0.6, true, 30), bar ("", 0.0, true, 24), bar ("DEPTH", 0.3, false, 30) }, 240, 30);
            addRow ({ vertical (0.7, true), vertical (0.0, true), vertical (0.4, false) }, 30, 120);
        }

        ~Gallery() override
        {
            // The lookAndFeel member dies before the Component base class does, and JUCE asserts
            // if a component still refers to it then, so the reference is dropped here, after the
            // controls are gone.
            controls.clear();
            setLookAndFeel (nullptr);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff090c14)); }

        void paintOverChildren (juce::Graphics& g) override
        {
            // Moves the origin so that the 16 x 16 corner lands at the bottom right; the drawing
            // function is called directly, with no resizer component involved.
            g.setOrigin (getWidth() - 16, getHeight() - 16);
            lookAndFeel.drawCornerResizer (g, 16, 16, false, false);
        }

    private:
        static constexpr int width = 1000;

        void addRow (std::vector<juce::Component*> row, int w, int h)
        {
            // nextY carries over between calls: the first row is 30 high, so the second starts at
            // 12 + 30 + 16 = 58.
            int x = 12;
            for (auto* c : row)
            {
                c->setBounds (x, nextY, w, h);
                x += w + 12;
            }
            nextY += h + 16;
        }

        template <typename T>
        T* keep (std::unique_ptr<T> control)
        {
            // The raw pointer is taken before the move and stays valid, because a growing vector
            // moves the unique_ptr and not the control. Returning T* lets the helpers set members
            // of the concrete type.
            auto* raw = control.get();
            addAndMakeVisible (*raw);
            controls.push_back (std::move (control));
            return raw;
        }

        static void setLook (juce::Button& b, bool highlighted, bool enabled = true)
        {
            // JUCE works out a button's state from the mouse again when its enablement changes, so
            // the forced hover state has to come last.
            b.setEnabled (enabled);
            if (highlighted)
                b.setState (juce::Button::buttonOver);
        }

        juce::Component* title (const char* t, bool on, bool highlighted)
        {
            auto* b = keep (std::make_unique<ModuleTitleButton> (t));
            b->setToggleState (on, juce::dontSendNotification);
            setLook (*b, highlighted);
            return b;
        }

        juce::Component* pill (const char* onText, const char* offText, int style, bool on, bool highlighted)
        {
            auto* b = keep (std::make_unique<HeaderPillButton> (onText, offText, style));
            b->setToggleState (on, juce::dontSendNotification);
            setLook (*b, highlighted);
            return b;
        }

        juce::Component* icon (int kind, bool highlighted, bool down, bool enabled = true, bool badge = false)
        {
            auto* b = keep (std::make_unique<IconButton> (kind));
            b->setBadge (badge);
            setLook (*b, highlighted, enabled);
            if (down)
                b->setState (juce::Button::buttonDown);
            return b;
        }

        juce::Component* trigger (const char* name, bool open, bool highlighted)
        {
            auto* b = keep (std::make_unique<PresetTriggerButton>());
            b->setLabel (name, presetAccentColour (name));
            b->open = open;
            setLook (*b, highlighted);
            return b;
        }

        juce::Component* text (const char* t, bool on, bool hero, bool warn, bool enabled)
        {
            auto* b = keep (std::make_unique<juce::TextButton> (t));
            b->setToggleState (on, juce::dontSendNotification);
            // juce::TextButton has no members for these styles, so they travel as named properties
            // that drawing code can look up on the component.
            b->getProperties().set ("heroFlip", hero);
            b->getProperties().set ("warnStyle", warn);
            b->setEnabled (enabled);
            return b;
        }

        juce::Component* bar (const char* barTitle, double value, bool enabled, int h)
        {
            auto* s = keep (std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox));
            s->setRange (0.0, 1.0);
            s->setValue (value, juce::dontSendNotification);
            s->getProperties().set ("barTitle", barTitle);
            s->setEnabled (enabled);
            s->setSize (240, h);
            return s;
        }

        juce::Component* vertical (double value, bool enabled)
        {
            auto* s = keep (std::make_unique<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox));
            s->setRange (0.0, 1.0);
            s->setValue (value, juce::dontSendNotification);
            s->setEnabled (enabled);
            return s;
        }

        TamsioLookAndFeel lookAndFeel;
        std::vector<std::unique_ptr<juce::Component>> controls;
        int nextY = 12;
    };
}

TEST (ControlsGallery, WritesEveryControlInItsStates)
{
    for (const float scale : { 1.0f, 1.4736842f })
    {
        // uiScale lives outside the gallery, so it holds the test value for building and drawing
        // and is put back before the assertion, whose failure would leave the test at once.
        const auto previous = uiScale;
        uiScale = scale;
        Gallery gallery;
        const auto image = gallery.createComponentSnapshot (gallery.getLocalBounds(), true, 1.0f);
        uiScale = previous;

        // Two decimals keep the pictures apart: scale1.00 and scale1.47, both with 1000x520 in the
        // name.
        const auto file = testing_support::snapshotFolder().getChildFile ("frame-controls-scale" + juce::String (scale, 2) + "-"
                                               + juce::String (gallery.getWidth()) + "x" + juce::String (gallery.getHeight()) + ".png");
        // A FileOutputStream on an existing file writes after its old content, so the old picture
        // has to go first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }
}
