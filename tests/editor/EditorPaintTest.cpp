/*
 * Paints the editor's own background into an off-screen image and samples pixels to learn which
 * cards and backings are highlighted. The tests change parameters, the noise capture or the meter
 * readings through the processor and then paint again, because an image shows the state at the
 * moment it was painted. Sample points for cards and backings are derived from the editor's
 * current rectangles, and the children are not drawn, so what is read is the editor's part of the
 * picture.
 */
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorSnapshot.h"
#include "tests/editor/support/EditorTestAccess.h"

#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace
{
    using Access = EditorTestAccess;
    const juce::Colour litCard (0xff0f1422), unlitCard (0xff0a0d16);

    class EditorPaint : public ::testing::Test
    {
    protected:
        void SetUp() override { TAMSIO_SKIP_WITHOUT_DISPLAY(); }

        TamsioEditor& editor() { return Access::of (open.editor()); }

        // Takes the value in the parameter's own range and normalises it, because
        // setValueNotifyingHost expects 0 to 1. The id must name an existing parameter, as the
        // pointer is used at once.
        void setParameter (const char* id, float value)
        {
            auto* parameter = open.processor().valueTreeState.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        // What the editor itself draws behind its children.
        juce::Image paintBehindChildren()
        {
            // The last argument clears the image, so places the editor leaves undrawn read as
            // black instead of leftover memory.
            juce::Image image (juce::Image::RGB, editor().getWidth(), editor().getHeight(), true);
            juce::Graphics g (image);
            editor().paint (g);
            return image;
        }

        // A point of the card inside its outline that no child covers: the
        // editor leaves what views and slider tracks cover undrawn.
        juce::Colour cardColour (const juce::Image& image, int card)
        {
            // For a DE-CLICK card at (14, 211, 270, 210) this samples the point (19, 316), left of
            // the card's contents, which start at x = 25.
            const auto area = Access::cardAreas (editor())[static_cast<size_t> (card)];
            return image.getPixelAt (area.getX() + 5, area.getCentreY());
        }

        // Works for direct children of the editor, whose bounds are in the image's coordinates. It
        // reads the backing, not the component's own drawing.
        juce::Colour centreOf (const juce::Image& image, juce::Component& component)
        {
            const auto centre = component.getBounds().getCentre();
            return image.getPixelAt (centre.x, centre.y);
        }

        testing_support::OpenEditor open;
    };
}

TEST_F (EditorPaint, ACardIsLitOnlyWhileTheMasterAndItsModuleAreOn)
{
    for (auto* id : { "declickOn", "eqOn", "auto", "gateOn", "deessOn", "outputOn" })
        setParameter (id, 1.0f);
    setParameter ("denoiseOn", 0.0f);

    auto image = paintBehindChildren();
    for (int card : { EditorLayout::declickCard, EditorLayout::eqCard, EditorLayout::levelCard, EditorLayout::deessCard,
                      EditorLayout::gateCard, EditorLayout::outputCard, EditorLayout::fineTuneCard })
        EXPECT_EQ (cardColour (image, card), litCard) << card;
    EXPECT_EQ (cardColour (image, EditorLayout::denoiseCard), unlitCard);

    setParameter ("masterActive", 0.0f);
    image = paintBehindChildren();
    // Relies on fineTuneCard coming after the module cards: the loop covers the numbers below it,
    // while the fine-tune card stays lit without the master.
    for (int card = 0; card < EditorLayout::fineTuneCard; ++card)
        EXPECT_EQ (cardColour (image, card), unlitCard) << card;
    EXPECT_EQ (cardColour (image, EditorLayout::fineTuneCard), litCard);
    // At 1140 x 652 the point sampled is (19, 197), just below the waveform, which ends at 195.
    const auto hero = Access::heroArea (editor());
    EXPECT_EQ (image.getPixelAt (hero.getX() + 5, hero.getBottom() - 4), litCard) << "the hero card stays lit";
}

// A running capture counts as on even with denoiseOn at 0, but the master still overrules it.
TEST_F (EditorPaint, TheDenoiseCardIsLitDuringACaptureWithTheMasterOn)
{
    setParameter ("denoiseOn", 0.0f);
    open.processor().startNoiseLearning();
    EXPECT_EQ (cardColour (paintBehindChildren(), EditorLayout::denoiseCard), litCard);

    setParameter ("masterActive", 0.0f);
    EXPECT_EQ (cardColour (paintBehindChildren(), EditorLayout::denoiseCard), unlitCard);
}

TEST_F (EditorPaint, StatusPillGlowsOnlyForAPassWithTheMasterOn)
{
    auto& readings = open.processor().meterReadings;
    auto& pill = Access::statusPill (editor());
    readings.specPass = false;
    const auto neutral = centreOf (paintBehindChildren(), pill);

    readings.specPass = true;
    const auto passing = centreOf (paintBehindChildren(), pill);
    EXPECT_NE (passing, neutral);
    EXPECT_GT (passing.getRed(), neutral.getRed() + 40) << "the lavender backing";

    // specPass is still true here, so the master alone has to bring the neutral backing back.
    setParameter ("masterActive", 0.0f);
    EXPECT_EQ (centreOf (paintBehindChildren(), pill), neutral) << "bypassed shows the neutral backing";
}

TEST_F (EditorPaint, CaptureStatusBackingFollowsTheProfileWhateverTheSwitches)
{
    auto& status = Access::denoiseStatusLabel (editor());
    const auto plain = centreOf (paintBehindChildren(), status);
    EXPECT_EQ (plain, juce::Colour (0xff06080f)) << "the panel fill";

    open.processor().meterReadings.hasNoiseProfile = true;
    setParameter ("masterActive", 0.0f);
    setParameter ("denoiseOn", 0.0f);
    const auto highlighted = centreOf (paintBehindChildren(), status);
    // The plain fill has a blue of 0x0f = 15, so the highlighted backing must exceed 25.
    EXPECT_GT (highlighted.getBlue(), plain.getBlue() + 10) << "the violet backing";
}

TEST_F (EditorPaint, TheMarkAndTitleKeepTheirPlaceAtEverySize)
{
    const auto markAndTitle = [this]
    {
        auto image = paintBehindChildren();
        return image.getClippedImage ({ 0, 0, 200, 50 }).createCopy();
    };
    const auto at1140 = markAndTitle();

    Access::releaseSize (editor());
    open.setSize (1680, 960);
    const auto at1680 = markAndTitle();

    int differing = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x)
            differing += at1140.getPixelAt (x, y) == at1680.getPixelAt (x, y) ? 0 : 1;
    // The header gradient is the same band at both sizes; only the mark and
    // title could move, and they do not.
    EXPECT_EQ (differing, 0);

    // Two blank headers would also match each other, so this makes sure something was drawn: more
    // than 100 of the 32 x 32 = 1024 pixels must be strongly blue.
    int markPixels = 0;
    for (int y = 12; y < 44; ++y)
        for (int x = 16; x < 48; ++x)
            markPixels += at1140.getPixelAt (x, y).getBlue() > 150 ? 1 : 0;
    EXPECT_GT (markPixels, 100) << "the violet mark is drawn in (16, 12, 32, 32)";
}
