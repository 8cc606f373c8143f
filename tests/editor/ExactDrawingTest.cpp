/*
 * Compares three drawing helpers with the JUCE calls they stand for, pixel by pixel, on random
 * cases. A Case holds one random drawing, drawnOver() renders it onto a copy of its background,
 * and expectSamePixels() does so once with each of two callbacks and compares the images. The last
 * test runs its own loop, because it uses a much taller image and compares only the area around
 * the box. Each test starts from a fixed seed, so its cases repeat from run to run.
 */
#include "editor/controls/ControlDrawing.h"
#include "editor/controls/GradientBox.h"
#include "editor/controls/ShapeClip.h"

#include <gtest/gtest.h>

namespace
{
    // Gives opaque random pixels, so a wrong blend or a wrongly touched pixel stands out. The
    // image is created uncleared, which is fine because the loops write every pixel.
    juce::Image noiseImage (juce::Random& random, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
        return image;
    }

    // Draws on a copy, so one background can serve both renderings. The clip is applied before the
    // origin moves and is therefore in image coordinates, while draw works in shifted ones: with
    // origin (3, 2), a box at (0, 0) starts at pixel (3, 2).
    template <typename Draw>
    juce::Image drawnOver (const juce::Image& background, juce::Point<int> origin, const juce::RectangleList<int>& clip, Draw&& draw)
    {
        auto image = background.createCopy();
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        g.setOrigin (origin);
        draw (g);
        return image;
    }

    // Walks over the size of the first image only, so both must be equally large; here they are
    // copies of one background.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // A box anywhere around and across the image, a radius up to 11.5.
    struct RandomBox
    {
        // x runs from -8 to 51 and y from -8 to 41, with sizes up to 70 by 60, so boxes can cross
        // the edges of the image. The radius is not tied to the size: a box 1 px wide may get a
        // radius of 11.5.
        explicit RandomBox (juce::Random& random)
            : box (random.nextInt (60) - 8, random.nextInt (50) - 8, 1 + random.nextInt (70), 1 + random.nextInt (60)),
              radius ((float) random.nextInt (12) + (random.nextBool() ? 0.0f : 0.5f))
        {
        }

        juce::Rectangle<int> box;
        float radius;
    };

    // The whole image, or a few rectangles of it, as a repaint's dirty region.
    juce::RectangleList<int> randomClip (juce::Random& random, int width, int height)
    {
        juce::RectangleList<int> clip;
        if (random.nextBool())
            return juce::RectangleList<int> ({ 0, 0, width, height });
        // The bound is drawn again on each pass: the first pass runs in any case, and there are at
        // most four. The rectangles may overlap, reach past the image or have no area.
        for (int i = 0; i < 1 + random.nextInt (4); ++i)
            clip.add ({ random.nextInt (width), random.nextInt (height), random.nextInt (width), random.nextInt (height) });
        return clip;
    }

    juce::Colour randomColour (juce::Random& random)
    {
        const juce::Colour colour ((juce::uint32) random.nextInt());
        // About half the colours are made opaque and the rest keep a random alpha, so both plain
        // and blended drawing occur.
        return random.nextBool() ? colour.withAlpha ((juce::uint8) 255) : colour;
    }

    // A vertical gradient of two or three colours, starting near the box's top.
    juce::ColourGradient randomGradient (juce::Random& random, juce::Rectangle<int> box)
    {
        const float top = (float) (box.getY() + random.nextInt (20) - 10);
        const float x = (float) random.nextInt (40);
        // Both ends share the same x, which makes the gradient vertical. Its length is 1 to 120
        // px, so the ends never coincide and it may be shorter or longer than the box.
        juce::ColourGradient gradient (randomColour (random), x, top, randomColour (random), x, top + (float) (1 + random.nextInt (120)), false);
        if (random.nextBool())
            gradient.addColour (random.nextDouble(), randomColour (random));
        return gradient;
    }

    // One random drawing: what over which background, from which origin,
    // under which clip.
    struct Case
    {
        // Members are initialised in the order of their declaration, and the random ones each take
        // the next numbers from the generator. The shape must stay declared before the gradient,
        // which reads its box; reordering the members also changes the cases a seed gives.
        explicit Case (juce::Random& random)
            : background (noiseImage (random, 80, 70)),
              origin (random.nextInt (10) - 5, random.nextInt (10) - 5),
              clip (randomClip (random, 80, 70)),
              shape (random),
              colour (randomColour (random)),
              gradient (randomGradient (random, shape.box)),
              stroked (random.nextBool())
        {
        }

        juce::Image background;
        juce::Point<int> origin;
        juce::RectangleList<int> clip;
        RandomBox shape;
        juce::Colour colour;
        juce::ColourGradient gradient;
        bool stroked;
    };

    // The fast drawing step and the framework's call it stands for draw the
    // same pixels in every case.
    template <typename Framework, typename Fast>
    void expectSamePixels (int seed, Framework&& framework, Fast&& fast)
    {
        juce::Random random (seed);
        for (int i = 0; i < 4000; ++i)
        {
            const Case c (random);
            const auto expected = drawnOver (c.background, c.origin, c.clip, [&] (juce::Graphics& g) { framework (g, c); });
            const auto drawn = drawnOver (c.background, c.origin, c.clip, [&] (juce::Graphics& g) { fast (g, c); });
            // The first mismatch ends the loop, so a failing run reports one box and radius rather
            // than thousands.
            ASSERT_TRUE (samePixels (expected, drawn)) << c.shape.box.toString() << " radius " << c.shape.radius;
        }
    }

    juce::Path ellipseIn (juce::Rectangle<int> box)
    {
        juce::Path ellipse;
        ellipse.addEllipse (box.toFloat());
        return ellipse;
    }
}

// Each fast drawing step against the framework's own call it stands for, over
// noise, under whole and cut-up clips and at origins off the image's corner.
TEST (ExactDrawing, BoxOutlineDrawsTheFrameworksOutline)
{
    expectSamePixels (
        11,
        [] (juce::Graphics& g, const Case& c)
        {
            g.setColour (c.colour);
            // With the rectangle moved in by half a pixel, the 1 px line covers exactly the outer
            // ring of the box's pixels.
            g.drawRoundedRectangle (c.shape.box.toFloat().reduced (0.5f), c.shape.radius, 1.0f);
        },
        [] (juce::Graphics& g, const Case& c) { ControlDrawing::drawBoxOutline (g, c.shape.box, c.colour, c.shape.radius); });
}

TEST (ExactDrawing, ShapeClipKeepsTheShapesPixels)
{
    const auto draw = [] (juce::Graphics& g, const Case& c)
    {
        g.setColour (c.colour);
        if (c.stroked)
            g.strokePath (ellipseIn (c.shape.box), juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        else
            g.fillRoundedRectangle (c.shape.box.toFloat(), c.shape.radius);
    };
    expectSamePixels (12, draw, [&] (juce::Graphics& g, const Case& c)
    {
        // A 2.6 px stroke reaches 1.3 px beyond the ellipse, so the area given to ShapeClip grows
        // by that much; a fill stays inside its box. The object has to live until draw has run.
        const ShapeClip narrowed (g, c.shape.box.toFloat().expanded (c.stroked ? 1.3f : 0.0f));
        draw (g, c);
    });
}

TEST (ExactDrawing, GradientBoxDrawsTheFrameworksGradientFill)
{
    expectSamePixels (
        13,
        [] (juce::Graphics& g, const Case& c)
        {
            g.setGradientFill (c.gradient);
            g.fillRoundedRectangle (c.shape.box.toFloat(), c.shape.radius);
        },
        [] (juce::Graphics& g, const Case& c) { fillGradientBox (g, c.shape.box, c.shape.radius, c.gradient); });
}

// The renderer picks a gradient's rows from device coordinates, so the rows
// far down a tall window still come out as its own.
TEST (ExactDrawing, GradientBoxKeepsItsRowsFarDownTheDevice)
{
    juce::Random random (14);
    const int width = 60, height = 2600;
    const auto background = noiseImage (random, width, height);
    for (int i = 0; i < 1500; ++i)
    {
        // Origins go down to y = 2449 and a box ends at most 101 px below its origin, so each
        // still ends above the image's bottom at 2600.
        const juce::Point<int> origin (random.nextInt (6) - 3, random.nextInt (2450));
        const RandomBox shape (random);
        const auto gradient = randomGradient (random, shape.box);
        const juce::RectangleList<int> clip ({ 0, 0, width, height });

        const auto expected = drawnOver (background, origin, clip, [&] (juce::Graphics& g)
        {
            g.setGradientFill (gradient);
            g.fillRoundedRectangle (shape.box.toFloat(), shape.radius);
        });
        const auto drawn = drawnOver (background, origin, clip, [&] (juce::Graphics& g)
        {
            fillGradientBox (g, shape.box, shape.radius, gradient);
        });
        // The box is relative to the origin, so it is moved back into image coordinates. The 3 px
        // border catches drawing that spills just outside the box; pixels farther away are not
        // compared.
        const auto area = (shape.box.expanded (3) + origin).getIntersection ({ 0, 0, width, height });
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ASSERT_EQ (expected.getPixelAt (x, y), drawn.getPixelAt (x, y)) << shape.box.toString() << " at origin " << origin.y;
    }
}
