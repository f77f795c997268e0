// Window, menu, toolbar, progress bar, toggle button and resizer bar drawing.
#include "gui/lookandfeel/MyLookAndFeel.h"
#include "core/SettingsData.h"
#include "core/ThemeColourTable.h"
#include "gui/lookandfeel/MessageBoxWindow.h"
#include "gui/StopKeys.h"

namespace
{
juce::Colour Role(int k) { return ThemeColourTable::Current(k); }
// The one setting behind every menu measure here, read at each call. At 28 an item is 28 high, its
// font 28 / 1.4 = 20 and the menu bar 26.
int MenuSize() { return SettingsDataInstance.displayMenuSize; }
}

void MyLookAndFeel::fillResizableWindowBackground(juce::Graphics& g, int, int, const juce::BorderSize<int>&,
                                                  juce::ResizableWindow&)
{
    g.fillAll(Role(16));
}

void MyLookAndFeel::drawResizableWindowBorder(juce::Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                              juce::ResizableWindow&)
{
    // A fully transparent colour 15 is how a colour set asks for no border at all.
    if (Role(15).isTransparent()) return;
    g.setColour(Role(15));
    g.drawRect(0, 0, w, h, 1);
}

int MyLookAndFeel::getDefaultMenuBarHeight() { return MenuSize() - 2; }

juce::Font MyLookAndFeel::getPopupMenuFont() { return juce::Font((float) MenuSize() / 1.4f); }

// The framework's standard height is ignored; the menu size setting rules. The width is measured
// in the font the items are drawn with, plus one menu size on each side: a text 100 wide at menu
// size 28 gives 156.
void MyLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int, int& idealWidth,
                                              int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 10;
        return;
    }
    idealHeight = MenuSize();
    idealWidth = getPopupMenuFont().getStringWidth(text) + 2 * MenuSize();
}

void MyLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    // Stored in the look and feel itself because the item drawing, here and in the base class,
    // looks the text colour up by this id. The background is painted before the items on it, so
    // they already find the current set's colour.
    setColour(juce::PopupMenu::textColourId, Role(4));
    g.fillAll(Role(16));
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.drawRect(0, 0, width, height, 1);
}

void MyLookAndFeel::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                             juce::Image& cachedImage)
{
    // The framework's box is dark grey whatever the set: the light set's dark
    // text vanished on it.
    if (cachedImage.isNull())
    {
        // The shadow is costly to blur, so it is rendered once into the image the framework hands
        // back at each paint. Only the black shadow is kept there; the parts that depend on the
        // colour set are drawn afresh below.
        cachedImage = juce::Image(juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadow(cachedImage);
        juce::DropShadow(juce::Colours::black.withAlpha(0.7f), 8, { 0, 2 }).drawForPath(shadow, path);
    }
    // An image is drawn with the opacity of the current colour, so an opaque one must be set first
    // or the shadow could come out faint.
    g.setColour(juce::Colours::black);
    g.drawImageAt(cachedImage, 0, 0);
    g.setColour(Role(16));
    g.fillPath(path);
    g.setColour(Role(4).withAlpha(0.8f));
    g.strokePath(path, juce::PathStrokeType(2.0f));
}

void MyLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                      bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                      const juce::String& text, const juce::String& shortcutKeyText,
                                      const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The base class draws everything but the shortcut: it gets an empty one, or the text would
    // appear twice, at two distances from the edge.
    juce::LookAndFeel_V3::drawPopupMenuItem(g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                            {}, icon, textColour);
    if (isSeparator || shortcutKeyText.isEmpty()) return;
    // As the framework draws it, but a third of an item's height from the edge.
    juce::Colour c = isHighlighted ? findColour(juce::PopupMenu::highlightedTextColourId)
                                   : (textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId));
    // Applied after the colour is chosen, so a disabled item's shortcut is dimmed whether the
    // colour came from the highlight, the item or the menu.
    if (!isActive) c = c.withMultipliedAlpha(0.3f);
    juce::Font font(getPopupMenuFont());
    // Capped by the row, then cut to three quarters so the shortcut reads as secondary. In a row
    // 28 high the cap is about 21.5, so a font of 20 stays 20 and becomes 15.
    font.setHeight(juce::jmin(font.getHeight(), (float) area.getHeight() / 1.3f) * 0.75f);
    font.setHorizontalScale(0.95f);
    g.setColour(c);
    g.setFont(font);
    // At least 8 pixels are trimmed, on top of the 1 from reduced(): a row 28 high trims 9, one of
    // 20 still trims 8.
    g.drawText(shortcutKeyText, area.reduced(1).withTrimmedRight(juce::jmax(8, area.getHeight() / 3)),
               juce::Justification::centredRight, true);
}

void MyLookAndFeel::drawMenuBarItem(juce::Graphics& g, int width, int height, int, const juce::String& itemText,
                                    bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& bar)
{
    juce::Colour c = Role(4);
    // Three strengths of one colour: half when the bar is disabled, 80% at rest, full under the
    // mouse or while the item's menu is open.
    if (!bar.isEnabled()) c = c.withMultipliedAlpha(0.5f);
    else if (!isMouseOverItem && !isMenuOpen) c = c.withMultipliedAlpha(0.8f);
    g.setColour(c);
    g.setFont(juce::Font((float) height * 0.75f));
    g.drawText(itemText, 0, 2, width, height, juce::Justification::centred, false);
}

void MyLookAndFeel::drawStretchableLayoutResizerBar(juce::Graphics& g, int, int, bool, bool isMouseOver,
                                                    bool isMouseDragging)
{
    // At rest nothing is painted, so the bar looks like the background behind it until the mouse
    // finds it.
    if (isMouseOver || isMouseDragging) g.fillAll(Contrast(Role(13), 0.3f));
}

void MyLookAndFeel::paintToolbarBackground(juce::Graphics& g, int width, int height, juce::Toolbar& toolbar)
{
    const bool vertical = toolbar.isVertical();
    // The gradient runs across the short side, whichever way the toolbar lies: left to right on a
    // vertical one, top to bottom on a horizontal one. A bar 40 high ends it at y = 39.
    g.setGradientFill(juce::ColourGradient(Role(11), 0.0f, 0.0f, Role(12), vertical ? (float) width - 1.0f : 0.0f,
                                           vertical ? 0.0f : (float) height - 1.0f, false));
    g.fillRect(1, 1, width - 2, height - 2);
    g.setColour(Role(9));
    // Lies one pixel below the top edge of the frame drawn next and stops short of its sides, so
    // neither line covers the other.
    g.drawHorizontalLine(2, 2.0f, (float) width - 2.0f);
    g.setColour(Role(10));
    g.drawRect(1, 1, width - 2, height - 2, 1);
}

void MyLookAndFeel::paintToolbarButtonBackground(juce::Graphics& g, int width, int height, bool isMouseOver,
                                                 bool isMouseDown, juce::ToolbarItemComponent&)
{
    // A button at rest paints nothing and lets the toolbar's gradient through. A pressed one gets
    // the fill and the frame, a hovered one the frame alone.
    if (!isMouseOver && !isMouseDown) return;
    const juce::Rectangle<float> area(4.0f, 4.0f, (float) width - 8.0f, (float) height - 8.0f);
    if (isMouseDown)
    {
        g.setColour(Role(4).withAlpha(0.25f));
        g.fillRoundedRectangle(area, 3.0f);
    }
    g.setColour(Role(4));
    g.drawRoundedRectangle(area, 3.0f, 2.0f);
}

void MyLookAndFeel::paintToolbarButtonLabel(juce::Graphics& g, int x, int y, int width, int height,
                                            const juce::String& text, juce::ToolbarItemComponent& item)
{
    g.setColour(Role(4).withAlpha(item.isEnabled() ? 1.0f : 0.25f));
    const float fontHeight = juce::jmin((float) height * 0.85f, 14.0f);
    g.setFont(fontHeight);
    // The number of lines follows from the height: 40 pixels give the largest font, 14, and 40 /
    // 14 rounds down to 2 lines; 10 pixels give a font of 8.5 and one line.
    g.drawFittedText(text, x, y, width, height, juce::Justification::centred,
                     juce::jmax(1, (int) ((float) height / fontHeight)));
}

juce::AlertWindow* MyLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                  const juce::String& button1, const juce::String& button2,
                                                  const juce::String& button3, juce::MessageBoxIconType icon,
                                                  int numButtons, juce::Component* associated)
{
    // The caller owns the returned box. The constructor takes no buttons, so they have to be added
    // before the box is handed over.
    auto* box = new MessageBoxWindow(title, message, icon, associated);
    MessageBoxWindow::AddStandardButtons(*box, numButtons, button1, button2, button3);
    return box;
}

void MyLookAndFeel::preparePopupMenuWindow(juce::Component& window)
{
    // An open menu takes every key while it is up; Escape would only close it.
    StopKeys::Attach(window);
}

void MyLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // Font and tick grow with the button up to a limit: 16 high gives 12 and 13.2, while from 20
    // high on they stay at 15 and 16.5.
    const float fontSize = juce::jmin((float) button.getHeight() * 0.75f, 15.0f);
    const float tick = juce::jmin(fontSize * 1.1f, 16.5f);
    const bool enabled = button.isEnabled();
    // Focus is passed as true and hover and press as false whatever the button's state, so the
    // fill stays the same; the mouse shows only in the thicker outline that DrawToggleTick draws.
    const juce::Colour base = GetBaseColour(button.findColour(juce::TextButton::buttonColourId), true, false, false);
    DrawToggleTick(g, 4.0f, ((float) button.getHeight() - tick) / 2.0f, tick, tick,
                   base.withMultipliedAlpha(enabled ? 1.0f : 0.5f), button.getToggleState(), enabled,
                   highlighted || down);
    g.setColour(button.findColour(juce::ToggleButton::textColourId).withMultipliedAlpha(enabled ? 1.0f : 0.5f));
    g.setFont(fontSize);
    // Starts clear of the tick, which begins at x = 4, and ends 2 pixels before the right edge: a
    // tick of 16.5 puts the text at 21.
    g.drawFittedText(button.getButtonText(), (int) tick + 5, 0, button.getWidth() - (int) tick - 7,
                     button.getHeight(), juce::Justification::centredLeft, 10);
}

void MyLookAndFeel::drawProgressBar(juce::Graphics& g, juce::ProgressBar&, int width, int height, double progress,
                                    const juce::String& text)
{
    // The second test is true only for NaN, which compares unequal to itself. Zero, negative and
    // NaN progress leave the bar unpainted, text included.
    if (progress <= 0.0 || !(progress == progress)) return;
    // Both shades come from colour 14 and move the same way, towards black on a light colour and
    // towards white on a dark one, so the filled part stands out in either kind of set.
    const juce::Colour back = Contrast(Role(14), 0.2f), fore = Contrast(Role(14), 0.5f);
    g.fillAll(back);
    if (progress < 1.0)
    {
        // One pixel stays free on each side: a bar 202 wide at 0.25 is filled for 50 pixels.
        const float w = juce::jlimit(0.0f, (float) width - 2.0f, (float) progress * ((float) width - 2.0f));
        drawGlassLozenge(g, 1.0f, 1.0f, w, (float) height - 2.0f, fore, 0.5f, 0.0f, true, true, true, true);
    }
    else
    {
        // Endless work: stripes moving with the clock.
        const int stripe = 2 * height;
        // With no height the modulo below would divide by zero and the loop would never advance.
        if (stripe > 0)
        {
            // The glass bar is drawn whole into an image that then serves as the fill of the
            // stripes, so each stripe shows the piece of glass at its own place.
            juce::Image lozenge(juce::Image::ARGB, width, height, true);
            {
                // The inner block ends this Graphics before the image is used as a fill, so all
                // drawing into it is finished by then.
                juce::Graphics lg(lozenge);
                drawGlassLozenge(lg, 0.0f, 0.0f, (float) width, (float) height, fore, 0.5f, 0.0f, true, true, true,
                                 true);
            }
            // One pixel every 15 ms. A bar 20 high has a stripe period of 40 and repeats after 600
            // ms, and wrapping at a full period hides the jump. Dividing before the cast keeps the
            // counter within int, so the phase is never negative.
            const int phase = (int) (juce::Time::getMillisecondCounter() / 15) % stripe;
            juce::Path stripes;
            // Each slanted stripe reaches one height to either side of x, so the loop starts a
            // period early and ends a period late to fill the corners. With width 100, height 20
            // and phase 10, x takes -30, 10, 50, 90.
            for (int x = phase - stripe; x < width + stripe; x += stripe)
                stripes.addQuadrilateral((float) x, 0.0f, (float) x + (float) height, 0.0f, 
                                         (float) x, (float) height, (float) x - (float) height, (float) height);
            g.setTiledImageFill(lozenge, 0, 0, 0.85f);
            g.fillPath(stripes);
        }
    }
    if (text.isEmpty()) return;
    // The text can lie on both shades at once, so its colour is chosen against their midpoint.
    g.setColour(ThemeColourTable::ContrastingTextColour(back.interpolatedWith(fore, 0.5f)));
    g.setFont((float) height * 0.6f);
    g.drawText(text, 0, 0, width, height, juce::Justification::centred, false);
}
