/*
 * Checks the editor's own buttons without opening a window: their start values, when they ask for
 * a repaint and what they draw. The repaint tests put a counter in place of the component's cached
 * image and compare the count before and after each setter. The drawing tests render a button to
 * an image and read the alpha or colour of single pixels, so their coordinates hold only for the
 * size set just before. The accent colour of a preset name has a table test of its own.
 */
#include "editor/controls/HeaderPillButton.h"
#include "editor/controls/IconButton.h"
#include "editor/controls/ModuleTitleButton.h"
#include "editor/controls/Palette.h"
#include "editor/controls/PresetAccentColour.h"
#include "editor/controls/PresetTriggerButton.h"
#include "editor/controls/TamsioLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Counts the repaints a component asks for. Paints of a real window would
    // also count the exposures that other tests' windows cause on the shared
    // display; the requests are what the rule is about.
    class RepaintRequests
    {
    public:
        explicit RepaintRequests (juce::Component& componentToWatch) : component (componentToWatch)
        {
            // JUCE drops the repaint requests of an invisible component, so without this nothing
            // would be counted.
            component.setVisible (true);
            component.setCachedComponentImage (new Counter (count)); // the component owns it
            // Installing the image can itself raise the count, so counting starts after it.
            count = 0;
        }

        // Removing the image deletes the Counter while the count it refers to still exists. The
        // watched component must still be alive here, too.
        ~RepaintRequests() { component.setCachedComponentImage (nullptr); }

        int count = 0;

    private:
        struct Counter : juce::CachedComponentImage
        {
            explicit Counter (int& countToRaise) : requests (countToRaise) {}
            void paint (juce::Graphics&) override {}
            // Returning true lets the request go on as usual after it has been counted.
            bool invalidateAll() override { ++requests; return true; }
            bool invalidate (const juce::Rectangle<int>&) override { ++requests; return true; }
            void releaseResources() override {}
            int& requests;
        };

        juce::Component& component;
    };

    juce::Image snapshotOf (juce::Component& button)
    {
        // Scale 1 maps one component pixel to one image pixel, so the tests can use component
        // coordinates.
        return button.createComponentSnapshot (button.getLocalBounds(), false, 1.0f);
    }

    int alphaAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha(); }
}

TEST (OwnButtons, NamesTogglingAndCursorsFollowTheirKind)
{
    struct Case
    {
        std::unique_ptr<juce::Button> button;
        const char* name;
        bool toggles;
    };
    Case cases[4];
    cases[0] = { std::make_unique<ModuleTitleButton> ("DE-CLICK"), "DE-CLICK", true };
    cases[1] = { std::make_unique<HeaderPillButton> ("ACTIVE", "BYPASSED", 0), "ACTIVE", true };
    cases[2] = { std::make_unique<IconButton> (2), "icon", false };
    cases[3] = { std::make_unique<PresetTriggerButton>(), "Presets", false };

    for (auto& c : cases)
    {
        EXPECT_EQ (c.button->getName(), c.name);
        EXPECT_EQ (c.button->getClickingTogglesState(), c.toggles) << c.name;
        EXPECT_TRUE (c.button->getMouseCursor() == juce::MouseCursor::PointingHandCursor) << c.name;
    }
}

TEST (OwnButtons, PresetTriggerAndIconStartAsTheEditorExpects)
{
    PresetTriggerButton trigger;
    EXPECT_EQ (trigger.label, "INIT - Default");
    EXPECT_EQ (trigger.labelColour.getARGB(), Palette::slate);
    EXPECT_FALSE (trigger.open);

    IconButton gear (4);
    EXPECT_EQ (gear.kind, 4);
    EXPECT_FALSE (gear.badge);
}

TEST (PresetAccentColour, ColoursEachFactoryGroupAndEveryOtherNameLavender)
{
    struct Case { const char* name; std::uint32_t argb; };
    // Only the ten factory names have a colour of their own; any other name, the empty one
    // included, gets lavender.
    const Case cases[] = {
        { "INIT - Default", Palette::slate },
        { "Audiobook (ACX)", Palette::accent },
        { "Podcast Host", Palette::accent },
        { "Commercial Voiceover", Palette::accent },
        { "Radio Promo", Palette::accent },
        { "Warm & Deep", 0xff60a5fa },
        { "Crisp & Clear", 0xff60a5fa },
        { "Natural Light Touch", 0xff60a5fa },
        { "Noisy Room Rescue", Palette::amber },
        { "Harsh S-Sound Fix", Palette::amber },
        { "podcast host", Palette::lavender },   // the comparison is case-sensitive
        { "Podcast Host ", Palette::lavender },  // and exact
        { "My Voice", Palette::lavender },
        { "", Palette::lavender },
    };

    for (const auto& c : cases)
        EXPECT_EQ (presetAccentColour (c.name).getARGB(), c.argb) << "\"" << c.name << "\"";
}

TEST (OwnButtons, PresetTriggerRepaintsOnlyWhenItsNameOrColourChanges)
{
    PresetTriggerButton trigger;
    trigger.setBounds (0, 0, 220, 40);

    struct Step { const char* name; std::uint32_t colour; bool repaints; const char* why; };
    // The steps run on one button, so each is judged against what the step before left. The first
    // repeats the starting label and colour, which makes it a step without a change.
    const Step steps[] = {
        { "INIT - Default", Palette::slate, false, "what it shows already" },
        { "INIT - Default", Palette::accent, true, "a new colour alone" },
        { "Podcast Host", Palette::accent, true, "a new name alone" },
        { "Podcast Host", Palette::accent, false, "the same again" },
    };

    // Declared after the button, so it is destroyed first and can still detach its counter.
    RepaintRequests repaints (trigger);
    for (const auto& step : steps)
    {
        const int before = repaints.count;
        trigger.setLabel (step.name, juce::Colour (step.colour));
        // Only a rise matters, not its size: a single change may ask for more than one repaint.
        EXPECT_EQ (repaints.count > before, step.repaints) << step.why;
        EXPECT_EQ (trigger.label, step.name);
        EXPECT_EQ (trigger.labelColour.getARGB(), step.colour);
    }
}

TEST (OwnButtons, BadgeRepaintsOnlyWhenItChanges)
{
    IconButton gear (4);
    gear.setBounds (0, 0, 40, 40);

    RepaintRequests repaints (gear);
    // From the start value false this gives no change, change, no change, change: both directions
    // and both repeats.
    for (const bool badge : { false, true, true, false })
    {
        const int before = repaints.count;
        // Has to be read before setBadge overwrites the old value.
        const bool changes = gear.badge != badge;
        gear.setBadge (badge);
        EXPECT_EQ (repaints.count > before, changes) << "setBadge (" << badge << ")";
        EXPECT_EQ (gear.badge, badge);
    }
}

TEST (OwnButtons, ChevronButtonsDrawNoBackgroundAtRestAndTheOthersAlwaysTheirBody)
{
    TamsioLookAndFeel lookAndFeel;
    for (int kind = 0; kind <= 4; ++kind)
    {
        IconButton button (kind);
        button.setSize (30, 28);

        const auto resting = snapshotOf (button);
        // The point is half-way down the 28 px height, near the left edge. Kinds 0 and 1 must be
        // fully transparent there until the mouse is over them; kinds 2 to 4 must not be.
        const bool bodyDrawn = alphaAt (resting, 4, 14) > 0;
        EXPECT_EQ (bodyDrawn, kind >= 2) << "kind " << kind;

        button.setState (juce::Button::buttonOver);
        EXPECT_GT (alphaAt (snapshotOf (button), 4, 14), 0) << "kind " << kind << " under the mouse";
    }
}

TEST (OwnButtons, DisabledUndoKeepsAFaintBody)
{
    TamsioLookAndFeel lookAndFeel;
    IconButton undo (2);
    undo.setSize (30, 28);
    const int enabledAlpha = alphaAt (snapshotOf (undo), 4, 14);

    undo.setEnabled (false);
    const int disabledAlpha = alphaAt (snapshotOf (undo), 4, 14);
    // 0.4 x 255 = 102. For the enabled button 0.9 x 255 = 229.5 and 0.95 x 255 = 242, both above
    // the 225 asked for below.
    EXPECT_NEAR (disabledAlpha, 102, 3) << "0.4 of full";
    EXPECT_GT (enabledAlpha, 225) << "0.9 to 0.95 of full";
}

TEST (OwnButtons, BadgeShowsOnlyOnTheGear)
{
    TamsioLookAndFeel lookAndFeel;
    for (int kind = 2; kind <= 4; ++kind)
    {
        IconButton button (kind);
        button.setSize (30, 28);
        const auto without = snapshotOf (button);
        button.setBadge (true);
        const auto with = snapshotOf (button);

        // The badge's centre: (w - 8.5 + 3.25, 2.5 + 3.25).
        const auto before = without.getPixelAt (25, 5), after = with.getPixelAt (25, 5);
        EXPECT_EQ (before != after, kind == 4) << "kind " << kind;
        // Kinds 2 and 3 store the flag as well; they just do not draw it.
        EXPECT_TRUE (button.badge);
    }
}

TEST (OwnButtons, TitleWithoutTextCentresItsLamp)
{
    TamsioLookAndFeel lookAndFeel;
    ModuleTitleButton title ("");
    title.setSize (100, 30);
    title.setToggleState (true, juce::dontSendNotification);

    // Lamp at (w / 2 - 6.5, h / 2 - 3), 6 px: its centre is at (w / 2 - 3.5, h / 2).
    const auto image = snapshotOf (title);
    // At a width of 100 the lamp covers x 43.5 to 49.5, which takes in column 46. Column 53 is the
    // mirror image of 46 about the middle and must not show the lamp's colour.
    EXPECT_EQ (image.getPixelAt (46, 15).getARGB(), Palette::violetLight);
    EXPECT_NE (image.getPixelAt (53, 15).getARGB(), Palette::violetLight);
}

TEST (OwnButtons, MonoPillChangesOnlyItsColouringWhenToggled)
{
    TamsioLookAndFeel lookAndFeel;
    // The texts for on and off are the same, so the label cannot tell the two states apart and
    // only the colouring can.
    HeaderPillButton mono ("MONO CHECK", "MONO CHECK", 1);
    mono.setSize (120, 26);
    const auto off = snapshotOf (mono);
    // With dontSendNotification the state changes without telling any listener, so the second
    // image shows the effect of the state alone.
    mono.setToggleState (true, juce::dontSendNotification);
    const auto on = snapshotOf (mono);

    // Lit: the amber dot at (12, h / 2); unlit: only a grey ring there.
    EXPECT_EQ (on.getPixelAt (12, 13).getARGB(), Palette::amberPale);
    EXPECT_NE (off.getPixelAt (12, 13).getARGB(), Palette::amberPale);
}
