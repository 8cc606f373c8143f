/*
 * Tests the editor's scale, fonts, colours, button styles, bar fill and tooltip positions by their
 * values, without painting anything. The font functions read the global uiScale when they are
 * called, so a test that needs another scale first creates a ScopedUiScale and then asks for its
 * fonts. Fixture tests each get a fresh TamsioLookAndFeel. Button styles are worked out in two
 * steps: ButtonState::of() collects the flags of a button, and textButtonBody() and
 * textButtonTextColour() turn them into colours.
 */
#include "editor/controls/Palette.h"
#include "editor/controls/TamsioLookAndFeel.h"
#include "editor/controls/UiScale.h"

#include <gtest/gtest.h>

namespace
{
    // Restores the module's UI scale after a test sets its own.
    class ScopedUiScale
    {
    public:
        // The old scale is saved in the initialiser, before the body overwrites it.
        explicit ScopedUiScale (float scale) : previous (uiScale) { uiScale = scale; }
        // Runs even when an ASSERT leaves the test early. Nested objects end in reverse order, so
        // each puts back the value it found.
        ~ScopedUiScale() { uiScale = previous; }

    private:
        float previous;
    };

    class LookAndFeelTest : public ::testing::Test
    {
    protected:
        TamsioLookAndFeel lookAndFeel;
    };

    // Gives the colour as one 32-bit number with alpha in the top byte, so comparisons cover alpha
    // as well as red, green and blue.
    std::uint32_t argbOf (juce::Colour c) { return c.getARGB(); }
}

TEST (UiScale, FollowsTheWidthWithinItsLimits)
{
    struct Case { int width; float scale; const char* why; };
    const Case cases[] = {
        { 1140, 1.0f, "the design width" },
        { 940, 0.85f, "the smallest window: 940 / 1140 is below the lower limit" },
        { 600, 0.85f, "narrower widths count as 940" },
        { 1368, 1.2f, "in proportion" },
        { 1680, 1680.0f / 1140.0f, "the largest window" },
        { 2109, 1.85f, "exactly at the upper limit" },
        { 3000, 1.85f, "wider than the limit" },
    };

    // The factor is width / 1140, held between 0.85 and 1.85. 1368 / 1140 = 1.2 passes unchanged,
    // 940 / 1140 is about 0.825 and rises to 0.85, and 3000 / 1140 is about 2.63 and falls to
    // 1.85. The upper limit is reached at 1140 x 1.85 = 2109.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (uiScaleForWidth (c.width), c.scale) << c.width << ": " << c.why;
}

TEST (UiScale, FontFunctionsMultiplyByTheScaleAndNameTheirTypeface)
{
    const ScopedUiScale scale (1.5f);

    const auto bold = scaledFont (10.0f, true);
    // This is the name the font asks for, not the face that gets drawn; the typeface test below
    // covers what the name resolves to.
    EXPECT_EQ (bold.getTypefaceName(), "Avenir Next");
    EXPECT_FLOAT_EQ (bold.getHeight(), 15.0f);
    EXPECT_TRUE (bold.isBold());
    EXPECT_FALSE (scaledFont (10.0f, false).isBold());

    // JUCE's default monospaced name is a placeholder that is resolved to a real family only when
    // a typeface is needed, so the font still carries the placeholder here.
    const auto mono = scaledDefaultFont (11.0f, true);
    EXPECT_EQ (mono.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (mono.getHeight(), 16.5f);
    EXPECT_TRUE (mono.isBold());
    EXPECT_FALSE (scaledDefaultFont (11.0f, false).isBold());
}

TEST_F (LookAndFeelTest, EditorTypefacesResolveToTheEmbeddedFaces)
{
    // The name and style are those of the resolved face, which differ from what the font asks for:
    // "Avenir Next" in the style "Heavy" has to come out as Inter Black. The font heights play no
    // part in the comparison.
    struct Case { juce::Font font; const char* name; const char* style; };
    const Case cases[] = {
        { scaledFont (12.0f, false), "Inter", "Regular" },
        { scaledFont (12.0f, true), "Inter", "Bold" },
        { juce::Font ("Avenir Next", "Heavy", 22.0f), "Inter", "Black" },
        { scaledDefaultFont (11.0f, false), "DejaVu Sans Mono", "Book" },
        { scaledDefaultFont (11.0f, true), "DejaVu Sans Mono", "Bold" },
    };

    for (const auto& c : cases)
    {
        const auto typeface = c.font.getTypefacePtr();
        // The checks below dereference the pointer, so the test has to stop here if no typeface
        // was found.
        ASSERT_NE (typeface, nullptr);
       #if JUCE_WINDOWS
        // Windows names a face read from memory by its full name, with the
        // style in it unless it is the family's regular one, and no style.
        EXPECT_TRUE (typeface->getName() == juce::String (c.name) + " " + c.style || typeface->getName() == c.name)
            << typeface->getName() << " for " << c.font.getTypefaceName() << " " << c.font.getTypefaceStyle();
       #else
        EXPECT_EQ (typeface->getName(), c.name) << c.font.getTypefaceName() << " " << c.font.getTypefaceStyle();
        EXPECT_EQ (typeface->getStyle(), c.style) << c.font.getTypefaceName() << " " << c.font.getTypefaceStyle();
       #endif
    }

    // Another name keeps the framework's resolution.
    EXPECT_NE (juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain).getTypefacePtr()->getName(), "Inter");
}

TEST_F (LookAndFeelTest, SetsTheFrameworkColourIds)
{
    // The expected values are whole ARGB numbers, so a Palette entry counts with its own alpha
    // byte here, unlike in the button style table, where the alpha is replaced.
    struct Case { int id; std::uint32_t argb; };
    const Case cases[] = {
        { juce::ResizableWindow::backgroundColourId, 0xff090c14 },
        { juce::Label::textColourId, Palette::text },
        { juce::TextButton::buttonColourId, Palette::buttonBody },
        { juce::TextButton::buttonOnColourId, Palette::accent },
        { juce::TextButton::textColourOffId, Palette::textOff },
        { juce::TextButton::textColourOnId, Palette::white },
    };

    for (const auto& c : cases)
        EXPECT_EQ (argbOf (lookAndFeel.findColour (c.id)), c.argb) << std::hex << c.id;
}

TEST_F (LookAndFeelTest, TextButtonFontFollowsTheButtonHeightWithinLimitsBeforeTheScale)
{
    struct Case { int height; float scale; float fontHeight; const char* why; };
    const Case cases[] = {
        { 20, 1.0f, 10.0f, "0.42 x 20 = 8.4 is raised to 10" },
        { 26, 1.0f, 10.92f, "0.42 x 26" },
        { 28, 1.0f, 11.76f, "0.42 x 28" },
        { 40, 1.0f, 12.5f, "0.42 x 40 = 16.8 is lowered to 12.5" },
        { 20, 1.85f, 18.5f, "the limit applies before the scale" },
        { 40, 1.85f, 23.125f, "the limit applies before the scale" },
    };

    juce::TextButton button ("x");
    for (const auto& c : cases)
    {
        // Lives for one pass of the loop, so the scale of one row cannot carry over into the next.
        const ScopedUiScale scale (c.scale);
        // The size is 0.42 x height, held between 10 and 12.5, and scaled only after that: height
        // 20 at 1.85 goes from 8.4 to 10 to 18.5. Scaling first would give 15.54, which the limit
        // would cut to 12.5. The height comes from the argument; the button itself is never given
        // a size.
        const auto font = lookAndFeel.getTextButtonFont (button, c.height);
        EXPECT_NEAR (font.getHeight(), c.fontHeight, 1.0e-4f) << c.height << " px at " << c.scale << ": " << c.why;
        EXPECT_TRUE (font.isBold());
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.06f);
        EXPECT_EQ (font.getTypefaceName(), "Avenir Next");
    }
}

TEST_F (LookAndFeelTest, LabelsDrawInTheEditorFontWhateverTheirOwnFont)
{
    juce::Label label;
    // Differs from the expected font in typeface, height and weight, so any of the three that
    // leaked through would fail a check below.
    label.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 30.0f, juce::Font::bold));

    for (const float scale : { 1.0f, 1.85f })
    {
        const ScopedUiScale scoped (scale);
        const auto font = lookAndFeel.getLabelFont (label);
        EXPECT_EQ (font.getTypefaceName(), "Avenir Next");
        // At scale 1.85 this is 20.35, still far from the label's own 30.
        EXPECT_FLOAT_EQ (font.getHeight(), 11.0f * scale);
        EXPECT_FALSE (font.isBold());
    }
}

TEST_F (LookAndFeelTest, TextButtonStylesFollowTheirPropertiesAndState)
{
    using State = TamsioLookAndFeel::ButtonState;
    struct Case
    {
        const char* why;
        // In the table, a row with down set also has highlighted set, as when a button is pressed
        // with the mouse over it. These two are handed to ButtonState::of() as arguments; the
        // other four are set on the button itself.
        bool on, hero, warn, enabled, highlighted, down;
        std::uint32_t top, bottom, outline;  // whole ARGB values
        float radius;
        std::uint32_t text;
    };

    // Colours at alpha n written as (n << 24 | rgb).
    constexpr auto a = [] (int alpha, std::uint32_t argb) { return (std::uint32_t (alpha) << 24) | (argb & 0xffffffu); };
    // The helper a() throws away the alpha of the colour it is given and puts in its own: a (92,
    // Palette::accent) is 0x5c followed by the accent's rgb. The disabled "on" row shows the
    // factor 0.35 with rounding: 76 becomes 26.6 and so 27, 36 becomes 12.6 and so 13, 143 becomes
    // 50.05 and so 50.
    const Case cases[] = {
        { "hero at rest", false, true, false, true, false, false,
          a (92, Palette::accent), a (51, Palette::violetDeep), a (153, Palette::accent), 8, Palette::white },
        { "hero highlighted", false, true, false, true, true, false,
          a (117, Palette::accent), a (64, Palette::violetDeep), Palette::violetLight, 8, Palette::white },
        { "hero down", false, true, false, true, true, true,
          a (79, Palette::accent), a (45, Palette::violetDeep), Palette::violetLight, 8, Palette::white },
        { "hero whatever the toggle state", true, true, false, true, false, false,
          a (92, Palette::accent), a (51, Palette::violetDeep), a (153, Palette::accent), 8, Palette::white },
        { "hero disabled keeps its gradient, text dim", false, true, false, false, false, false,
          a (92, Palette::accent), a (51, Palette::violetDeep), a (153, Palette::accent), 8, Palette::dim },
        { "hero wins over warn", true, true, true, true, false, false,
          a (92, Palette::accent), a (51, Palette::violetDeep), a (153, Palette::accent), 8, Palette::white },
        { "on at rest", true, false, false, true, false, false,
          a (76, Palette::accent), a (36, Palette::violetDeep), a (143, Palette::accent), 7, Palette::white },
        { "on highlighted", true, false, false, true, true, false,
          a (94, Palette::accent), a (45, Palette::violetDeep), a (184, Palette::accent), 7, Palette::white },
        { "on down", true, false, false, true, true, true,
          a (66, Palette::accent), a (31, Palette::violetDeep), a (184, Palette::accent), 7, Palette::white },
        { "on disabled: alphas times 0.35, within limits", true, false, false, false, false, false,
          a (27, Palette::accent), a (13, Palette::violetDeep), a (50, Palette::accent), 7, Palette::dim },
        { "warn on: amber body, darker amber bottom, pale text", true, false, true, true, false, false,
          a (76, Palette::amber), a (36, 0xc47e08), a (143, Palette::amber), 7, Palette::amberPale },
        { "warn off looks like any off button", false, false, true, true, false, false,
          a (235, Palette::buttonBody), a (245, Palette::buttonShade), 0x18ffffff, 7, Palette::textOff },
        { "off at rest", false, false, false, true, false, false,
          a (235, Palette::buttonBody), a (245, Palette::buttonShade), 0x18ffffff, 7, Palette::textOff },
        { "off highlighted", false, false, false, true, true, false,
          a (235, Palette::buttonHover), a (245, Palette::buttonBody), 0x2cffffff, 7, Palette::text },
        { "off down", false, false, false, true, true, true,
          a (235, Palette::buttonShade), a (245, Palette::panel), 0x2cffffff, 7, Palette::text },
        { "off disabled under the mouse: faint body, resting outline", false, false, false, false, true, false,
          a (115, Palette::buttonHover), a (115, Palette::buttonBody), 0x18ffffff, 7, Palette::dim },
    };

    for (const auto& c : cases)
    {
        // The flags come from the button's properties and state, as at paint time.
        juce::TextButton button ("x");
        button.setToggleState (c.on, juce::dontSendNotification);
        // Set only when wanted, so the remaining rows also check that a button without the
        // property counts as not having the style.
        if (c.hero)
            button.getProperties().set ("heroFlip", true);
        if (c.warn)
            button.getProperties().set ("warnStyle", true);
        button.setEnabled (c.enabled);

        const auto state = State::of (button, c.highlighted, c.down);
        // The rows fix an order of precedence: hero comes first and ignores both warn and the
        // toggle state, and warn changes the look only while the button is on. Disabling dims the
        // text of hero, on and off buttons alike, but fades the body of the last two only. A
        // disabled off button still takes its hover body under the mouse, while its outline stays
        // at rest.
        const auto look = TamsioLookAndFeel::textButtonBody (state);
        EXPECT_EQ (argbOf (look.top), c.top) << c.why;
        EXPECT_EQ (argbOf (look.bottom), c.bottom) << c.why;
        EXPECT_EQ (argbOf (look.outline), c.outline) << c.why;
        EXPECT_FLOAT_EQ (look.radius, c.radius) << c.why;
        EXPECT_EQ (argbOf (TamsioLookAndFeel::textButtonTextColour (state)), c.text) << c.why;
    }
}

TEST (BarSlider, FillIsLinearInTheValueAndEmptyForAnEmptyRange)
{
    struct Case { double value, minimum, maximum; float fraction; const char* why; };
    const Case cases[] = {
        { -16.0, -24.0, -10.0, 8.0f / 14.0f, "in proportion" },
        { -24.0, -24.0, -10.0, 0.0f, "at the minimum" },
        { -30.0, -24.0, -10.0, 0.0f, "below the range" },
        { -5.0, -24.0, -10.0, 1.0f, "above the range" },
        { 3.0, 3.0, 3.0, 0.0f, "maximum equal to minimum draws as at the minimum" },
        { 3.0, 5.0, 1.0, 0.0f, "maximum below minimum draws as at the minimum" },
    };

    // -16 in the range -24 to -10 gives 8 / 14, about 0.57. Equal limits would mean a division by
    // zero, and the reversed range from 5 to 1 would give (3 - 5) / (1 - 5) = 0.5 for the value 3;
    // both have to come out as 0 instead.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (TamsioLookAndFeel::barFraction (c.value, c.minimum, c.maximum), c.fraction) << c.why;
}

TEST_F (LookAndFeelTest, SliderFillIgnoresTheSkewOfItsRange)
{
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    // With a skew of 0.3, the slider's own proportion for 100 would be 0.5 to the power of 0.3,
    // about 0.81. The fill has to stay at the linear 0.5, halfway between 50 and 150.
    slider.setNormalisableRange (juce::NormalisableRange<double> (50.0, 150.0, 0.0, 0.3));
    slider.setValue (100.0, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (TamsioLookAndFeel::barFraction (slider.getValue(), slider.getMinimum(), slider.getMaximum()), 0.5f);
}

TEST_F (LookAndFeelTest, TooltipsOpenTowardsTheMiddleOfTheirAreaAndStayInside)
{
    const juce::Rectangle<int> area (0, 0, 1000, 800);
    const auto shortTip = lookAndFeel.getTooltipBounds ("Short tip", { 100, 100 }, area);
    // The size depends on the font's metrics, so it is measured once and the flipped positions in
    // the table are worked out from it.
    const int tw = shortTip.getWidth(), th = shortTip.getHeight();
    EXPECT_GT (tw, 24);
    EXPECT_GT (th, 18);

    struct Case { juce::Point<int> mouse; juce::Point<int> topLeft; const char* why; };
    const Case cases[] = {
        { { 100, 100 }, { 114, 118 }, "upper left: below and right of the mouse" },
        { { 900, 700 }, { 900 - tw - 12, 700 - th - 12 }, "lower right: above and left" },
        { { 500, 400 }, { 514, 418 }, "the exact middle counts as the first half" },
        { { 0, 0 }, { 14, 18 }, "corner" },
        { { 995, 5 }, { 995 - tw - 12, 23 }, "right edge, top" },
        { { 1, 795 }, { 15, 795 - th - 12 }, "left edge, bottom" },
    };

    // In the first half of an axis the tooltip starts 14 px right of or 18 px below the mouse;
    // past the middle it ends 12 px before it. Each axis is decided by itself: at (995, 5) x flips
    // to 995 - tw - 12, while y is 5 + 18 = 23.
    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.getTooltipBounds ("Short tip", c.mouse, area).getPosition(), c.topLeft) << c.why;

    // Pushed back inside the area less 8 px.
    const auto nearEdge = lookAndFeel.getTooltipBounds ("Short tip", { 10, 790 }, { 0, 0, 1000, 300 });
    // The mouse at y = 790 lies far below this area of height 300, so even the position flipped
    // above it is outside. The tooltip has to be moved up until it ends at 292 or higher, and it
    // must start at x = 8 or more.
    EXPECT_TRUE (juce::Rectangle<int> (8, 8, 984, 284).contains (nearEdge)) << nearEdge.toString();

    // Long tips wrap at 300 px of text.
    const auto wrapped = lookAndFeel.getTooltipBounds (juce::String::repeatedString ("word ", 80), { 100, 100 }, area);
    // The extra 24 px is the space around the text. Eighty words cannot fit on one line of 300 px,
    // so the height has to grow well beyond that of the short tip.
    EXPECT_LE (wrapped.getWidth(), 300 + 24);
    EXPECT_GT (wrapped.getHeight(), 2 * th);
}
