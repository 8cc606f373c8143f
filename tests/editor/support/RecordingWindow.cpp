/*
 * Puts a component on the JUCE desktop through a peer that has no native window behind it. Repaint
 * requests reach the peer, which adds them to the window's list; takeRepaints empties that list,
 * and paintRepaintsInto draws just those areas. paintWhole draws everything and leaves the list as
 * it is. The content is borrowed from the caller and never deleted here.
 */
#include "tests/editor/support/RecordingWindow.h"

namespace testing_support
{
    class RecordingWindow::Peer : public juce::ComponentPeer
    {
    public:
        Peer (RecordingWindow& window, int styleFlags) : juce::ComponentPeer (window, styleFlags), owner (window) {}

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        // With bounds at (100, 50), local (10, 5) becomes global (110, 55), and globalToLocal
        // undoes it.
        juce::Point<float> localToGlobal (juce::Point<float> position) override { return position + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> position) override { return position - bounds.getPosition().toFloat(); }
        void setMinimised (bool minimised) override { owner.windowMinimised = minimised; }
        bool isMinimised() const override { return owner.windowMinimised; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> position, bool) const override { return bounds.withZeroOrigin().contains (position); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return false; }
        void grabFocus() override {}
        void repaint (const juce::Rectangle<int>& area) override
        {
            // Clipped to the window: in one 300 wide, an area from x 280 that is 50 wide is
            // recorded as 20 wide.
            owner.repaints.add (area.getIntersection (bounds.withZeroOrigin()));
        }
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    private:
        RecordingWindow& owner;
        juce::Rectangle<int> bounds;
    };

    RecordingWindow::RecordingWindow (juce::Component& content)
    {
        // Set before addToDesktop, which asks for a semi-transparent window when the component is
        // not opaque.
        setOpaque (true);
        addAndMakeVisible (content);
        content.setTopLeftPosition (0, 0);
        // The size is taken once, so the content must have its size before it is passed in.
        setSize (content.getWidth(), content.getHeight());
        setVisible (true);
        addToDesktop (0);
    }

    RecordingWindow::~RecordingWindow()
    {
        // Done here because the peer writes into repaints, which is already gone when the base
        // class destructor runs.
        removeFromDesktop();
        removeAllChildren();
    }

    juce::ComponentPeer* RecordingWindow::createNewPeer (int styleFlags, void*)
    {
        return new Peer (*this, styleFlags);
    }

    juce::RectangleList<int> RecordingWindow::takeRepaints()
    {
        auto taken = repaints;
        taken.consolidate();
        repaints.clear();
        return taken;
    }

    void RecordingWindow::setWindowMinimised (bool minimised)
    {
        windowMinimised = minimised;
    }

    juce::RectangleList<int> RecordingWindow::paintRepaintsInto (juce::Image& picture)
    {
        const auto areas = takeRepaints();
        if (areas.isEmpty())
            return areas;

        juce::Graphics g (picture);
        // Old pixels are cleared first so translucent drawing does not build up over them. The
        // clip then keeps the rest of the picture untouched, so a change nobody asked to repaint
        // stays visibly stale.
        for (const auto& area : areas)
            picture.clear (area);
        g.reduceClipRegion (areas);
        paintEntireComponent (g, true);
        return areas;
    }

    juce::Image RecordingWindow::paintWhole()
    {
        juce::Image picture (juce::Image::ARGB, getWidth(), getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (picture);
        paintEntireComponent (g, true);
        return picture;
    }
}
