#include "editor/controls/ControlDrawing.h"
#include "editor/controls/GradientBox.h"
#include "editor/controls/ShapeClip.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image noiseImage (juce::Random& random, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
        return image;
    }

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
        for (int i = 0; i < 1 + random.nextInt (4); ++i)
            clip.add ({ random.nextInt (width), random.nextInt (height), random.nextInt (width), random.nextInt (height) });
        return clip;
    }

    juce::Colour randomColour (juce::Random& random)
    {
        const juce::Colour colour ((juce::uint32) random.nextInt());
        return random.nextBool() ? colour.withAlpha ((juce::uint8) 255) : colour;
    }

    // A vertical gradient of two or three colours, starting near the box's top.
    juce::ColourGradient randomGradient (juce::Random& random, juce::Rectangle<int> box)
    {
        const float top = (float) (box.getY() + random.nextInt (20) - 10);
        const float x = (float) random.nextInt (40);
        juce::ColourGradient gradient (randomColour (random), x, top, randomColour (random), x, top + (float) (1 + random.nextInt (120)), false);
        if (random.nextBool())
            gradient.addColour (random.nextDouble(), randomColour (random));
        return gradient;
    }

    constexpr int cases = 4000;
}

// Each fast drawing step against the framework's own call it stands for, over
// noise, under whole and cut-up clips and at origins off the image's corner.
TEST (ExactDrawing, BoxOutlineDrawsTheFrameworksOutline)
{
    juce::Random random (11);
    for (int i = 0; i < cases; ++i)
    {
        const auto background = noiseImage (random, 80, 70);
        const juce::Point<int> origin (random.nextInt (10) - 5, random.nextInt (10) - 5);
        const auto clip = randomClip (random, 80, 70);
        const RandomBox shape (random);
        const auto colour = randomColour (random);

        const auto expected = drawnOver (background, origin, clip, [&] (juce::Graphics& g)
        {
            g.setColour (colour);
            g.drawRoundedRectangle (shape.box.toFloat().reduced (0.5f), shape.radius, 1.0f);
        });
        const auto drawn = drawnOver (background, origin, clip, [&] (juce::Graphics& g)
        {
            ControlDrawing::drawBoxOutline (g, shape.box, colour, shape.radius);
        });
        ASSERT_TRUE (samePixels (expected, drawn)) << shape.box.toString() << " radius " << shape.radius;
    }
}

TEST (ExactDrawing, ShapeClipKeepsTheShapesPixels)
{
    juce::Random random (12);
    for (int i = 0; i < cases; ++i)
    {
        const auto background = noiseImage (random, 80, 70);
        const juce::Point<int> origin (random.nextInt (10) - 5, random.nextInt (10) - 5);
        const auto clip = randomClip (random, 80, 70);
        const RandomBox shape (random);
        const auto colour = randomColour (random);
        const bool stroked = random.nextBool();
        juce::Path ellipse;
        ellipse.addEllipse (shape.box.toFloat());
        const juce::PathStrokeType stroke (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        const auto draw = [&] (juce::Graphics& g)
        {
            g.setColour (colour);
            if (stroked)
                g.strokePath (ellipse, stroke);
            else
                g.fillRoundedRectangle (shape.box.toFloat(), shape.radius);
        };
        const auto expected = drawnOver (background, origin, clip, draw);
        const auto drawn = drawnOver (background, origin, clip, [&] (juce::Graphics& g)
        {
            const ShapeClip narrowed (g, shape.box.toFloat().expanded (stroked ? 1.3f : 0.0f));
            draw (g);
        });
        ASSERT_TRUE (samePixels (expected, drawn)) << shape.box.toString() << " radius " << shape.radius;
    }
}

TEST (ExactDrawing, GradientBoxDrawsTheFrameworksGradientFill)
{
    juce::Random random (13);
    for (int i = 0; i < cases; ++i)
    {
        const auto background = noiseImage (random, 80, 70);
        const juce::Point<int> origin (random.nextInt (10) - 5, random.nextInt (10) - 5);
        const auto clip = randomClip (random, 80, 70);
        const RandomBox shape (random);
        const auto gradient = randomGradient (random, shape.box);

        const auto expected = drawnOver (background, origin, clip, [&] (juce::Graphics& g)
        {
            g.setGradientFill (gradient);
            g.fillRoundedRectangle (shape.box.toFloat(), shape.radius);
        });
        const auto drawn = drawnOver (background, origin, clip, [&] (juce::Graphics& g)
        {
            fillGradientBox (g, shape.box, shape.radius, gradient);
        });
        ASSERT_TRUE (samePixels (expected, drawn)) << shape.box.toString() << " radius " << shape.radius;
    }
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
        const auto area = (shape.box.expanded (3) + origin).getIntersection ({ 0, 0, width, height });
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ASSERT_EQ (expected.getPixelAt (x, y), drawn.getPixelAt (x, y)) << shape.box.toString() << " at origin " << origin.y;
    }
}
