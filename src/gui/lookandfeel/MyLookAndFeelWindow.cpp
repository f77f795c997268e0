// Window title bars and their glass buttons, and the file chooser's header
// and layout.
#include "gui/lookandfeel/MyLookAndFeel.h"
#include "core/SettingsData.h"
#include "gui/MainWindow.h"
#include "core/ThemeColourTable.h"
#include "core/TranslationTable.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include <algorithm>

namespace
{
juce::Colour Role(int k) { return ThemeColourTable::Current(k); }

// Created once and kept: the title is drawn on every title-bar repaint.
juce::Font& TitleFont()
{
    // Shared and changeable: the title bar sets its height before each use, so nobody may rely on
    // the height left by an earlier paint.
    static juce::Font font(16.0f, juce::Font::bold);
    return font;
}

}

juce::String MyLookAndFeel::ProgramTitle()
{
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    // No store and an empty one are treated alike. The empty result is what tells the title bar to
    // draw no file text.
    if (store == nullptr || store->GetLineCount() <= 0) return {};
    // A program no file holds says so: the name of a file it was once
    // loaded from would claim the file holds what is loaded.
    if (store->IsUnsaved()) return "(" + Translation::Tr("no file: typed, not saved") + ")";
    const wchar_t* name = store->GetFileName();
    return name != nullptr ? juce::String(name) : "(" + Translation::Tr("no file") + ")";
}

// The title bar's layout, the button bounds and the buttons' own painting all start from this
// value, so they stay in step. A menu size of 28 gives 24; from 36 up it stays 32.
int MyLookAndFeel::TitleButtonSize() { return std::min(SettingsDataInstance.displayMenuSize - 4, 32); }

void MyLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int,
                                               int, const juce::Image* icon, bool)
{
    g.fillAll(Role(14));
    const bool active = window.isActiveWindow();
    if (icon != nullptr && icon->isValid())
    {
        g.setOpacity(active ? 1.0f : 0.6f);
        // Centred in the square of the bar's height at the left end, one pixel up: an icon of 16
        // in a bar 30 high goes to 7, 6.
        g.drawImageAt(*icon, h / 2 - icon->getWidth() / 2, h / 2 - icon->getHeight() / 2 - 1);
        // The lowered opacity of an inactive window must not carry over to the drawing that
        // follows.
        g.setOpacity(1.0f);
    }
    const int s = TitleButtonSize();
    // Null for every window but the main one. The result decides the room kept for buttons, where
    // the title may begin, and whether the program's file is shown.
    auto* main = dynamic_cast<MainWindow*>(&window);
    // A dialog keeps room for the buttons it has (and a gap), not for the
    // main window's: its title would be cut for nothing.
    int shownButtons = 0;
    for (juce::Button* b : { window.getCloseButton(), window.getMinimiseButton(), window.getMaximiseButton() })
        if (b != nullptr) ++shownButtons;
    // Must cover what positionDocumentWindowButtons uses. With s = 24 the three buttons reach 98
    // pixels in from the right and 120 are kept; a dialog with only a close button keeps 48 for
    // the 35 it needs.
    const int buttons = std::min(main != nullptr ? 5 * s : (shownButtons + 1) * s, w);
    // The title ends where the buttons begin and may not reach into the menu bar.
    int left = icon != nullptr && icon->isValid() ? h : 4;
    if (main != nullptr) left = main->GetMenuBarBounds().getRight();
    const int end = w - buttons;
    const int space = std::max(0, end - left);

    juce::String title = window.getName();
    if (SettingsDataInstance.loadedFromOtherFile != 0) title << "(R)";
    juce::Font& font = TitleFont();
    // Follows the bar's height up to 32: a bar of 30 gives 22.5, and 24 is the most.
    font.setHeight((float) std::min(h, 32) * 0.75f);
    g.setFont(font);
    g.setColour(MyLookAndFeel::Contrast(Role(14), active ? 0.4f : 0.2f));
    // The title is set against the buttons by giving it a box exactly as wide as its text. When
    // the space is smaller the box shrinks to it, and drawText ends the title with dots.
    const int titleWidth = std::min(font.getStringWidth(title), space);
    const int titleX = end - titleWidth;
    g.drawText(title, titleX, juce::roundToInt(((float) h - font.getHeight()) * 0.5f - 2.0f), titleWidth,
               juce::roundToInt(font.getHeight()), juce::Justification::topLeft, true);

    // The loaded program's file is the main window's; a dialog shows only its title.
    juce::String file = main != nullptr ? ProgramTitle() : juce::String();
    if (file.isEmpty()) return;
    // This is the same font object the title used, so it may be resized only now that the title
    // has been measured and drawn.
    font.setHeight((float) std::min(h, 28) * 0.6f);
    g.setFont(font);
    // What is left between the left limit and the title, less a gap of one button size.
    const int free = std::max(0, titleX - left - s);
    const int fileWidth = font.getStringWidth(file);
    if (fileWidth > free && fileWidth > 0)
    {
        // Shortened from the front: the end of a path names the file.
        const int from = (int) ((1.0 - (double) free / fileWidth) * file.length() + 3);
        // The cut assumes characters of equal width and takes 3 more to make room for the dots. A
        // text of 40 characters, 200 wide with 100 free, loses its first 23. With nothing free the
        // cut would pass the end, so it is held at the length and only the dots remain.
        file = "..." + file.substring(std::min(from, file.length()));
    }
    // The cut was an estimate, so the real width is measured again and still held to the free
    // space.
    const int shownWidth = std::min(font.getStringWidth(file), free);
    g.drawText(file, titleX - std::min(s, free) - shownWidth,
               juce::roundToInt(((float) h - font.getHeight()) / 1.5f - 2.0f), shownWidth,
               juce::roundToInt(font.getHeight()), juce::Justification::topLeft, true);
}

// The shapes are drawn in units of their own, since paintButton scales them to the button; only
// proportions count, line thickness included. The caller owns the new button.
juce::Button* MyLookAndFeel::createDocumentWindowButton(int buttonType)
{
    juce::Path shape;
    if (buttonType == juce::DocumentWindow::closeButton)
    {
        shape.addLineSegment({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.21f);
        shape.addLineSegment({ 1.0f, 0.0f, 0.0f, 1.0f }, 0.21f);
        // The same shape serves both toggle states, as this button has only one look.
        return new GlassWindowButton("close", juce::Colour(0xFFDD1100), shape, shape);
    }
    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        shape.addLineSegment({ 0.0f, 0.5f, 1.0f, 0.5f }, 0.15f);
        return new GlassWindowButton("minimise", juce::Colour(0xFFAA8811), shape, shape);
    }
    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        shape.addLineSegment({ 0.5f, 0.0f, 0.5f, 1.0f }, 0.15f);
        shape.addLineSegment({ 0.0f, 0.5f, 1.0f, 0.5f }, 0.15f);
        // Full screen: a corner of the screen and the window inside it.
        juce::Path full;
        full.startNewSubPath(45.0f, 100.0f);
        full.lineTo(0.0f, 100.0f);
        full.lineTo(0.0f, 0.0f);
        full.lineTo(100.0f, 0.0f);
        full.lineTo(100.0f, 45.0f);
        full.addRectangle(45.0f, 45.0f, 100.0f, 100.0f);
        // paintButton fills its shape, so the outline has to be turned into an area first;
        // unstroked, the open corner and the rectangle would become solid blocks.
        juce::PathStrokeType(30.0f).createStrokedPath(full, full);
        // The framework toggles the maximise button while the window is full screen, which brings
        // up the second shape.
        return new GlassWindowButton("maximise", juce::Colour(0xFF119911), shape, full);
    }
    return nullptr;
}

void MyLookAndFeel::positionDocumentWindowButtons(juce::DocumentWindow&, int x, int y, int w, int h,
                                                  juce::Button* minimise, juce::Button* maximise,
                                                  juce::Button* close, bool onLeft)
{
    // Must equal the size paintButton works out for itself, since that method does not look at the
    // button's bounds.
    const int size = TitleButtonSize() + 4;
    // Centred in the bar, then moved down by y, or by 4 when y is 3 or less: h = 30, size 28 and y
    // = 0 give 1 + 4 = 5.
    const int top = (h - size) / 2 + (y <= 3 ? 4 : y);
    if (onLeft)
    {
        int left = x + 4;
        for (juce::Button* b : { close, minimise, maximise })
            if (b != nullptr)
            {
                b->setBounds(left, top, size, size);
                left += size;
            }
        return;
    }
    // From the right: close, maximise, minimise. With size 28 the step is 35, so in a bar 400 wide
    // they start at 365, 330 and 302.
    const int step = juce::roundToInt(1.25 * size);
    int left = x + w - step;
    if (close != nullptr) close->setBounds(left, top, size, size);
    // Taken whether or not there is a close button, so its place stays empty. A missing maximise
    // button gives its place to minimise.
    left -= step;
    if (maximise != nullptr)
    {
        maximise->setBounds(left, top, size, size);
        left -= size;
    }
    if (minimise != nullptr) minimise->setBounds(left, top, size, size);
}

MyLookAndFeel::GlassWindowButton::GlassWindowButton(const juce::String& name, juce::Colour c,
                                                    const juce::Path& normal, const juce::Path& toggled)
    : juce::Button(name), colour(c), normalShape(normal), toggledShape(toggled)
{
}

void MyLookAndFeel::GlassWindowButton::paintButton(juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    float level = isButtonDown ? 1.0f : isMouseOverButton ? 0.8f : 0.4f;
    if (!isEnabled()) level = 0.1f;
    const float size = (float) (TitleButtonSize() + 4);
    // The colour is shifted by what the level lacks to 1: not at all when pressed, by 0.6 at rest,
    // by 0.9 when disabled. It goes darker on a light title bar and brighter on a dark one.
    const juce::Colour sphere = Role(14).getPerceivedBrightness() > 0.5f ? colour.darker(1.0f - level)
                                                                         : colour.brighter(1.0f - level);
    const float diameter = 0.66f * size;
    if (diameter > 1.0f)
        juce::LookAndFeel_V2::drawGlassSphere(g, 0.17f * size - 1.0f, 0.17f * size - 1.0f, diameter, sphere, 1.0f);
    const juce::Path& shape = getToggleState() ? toggledShape : normalShape;
    // Sphere and shape share one centre: margins of 0.17 around 0.66 and of 0.3 around 0.4, both
    // moved one pixel up and left.
    const auto box = juce::Rectangle<float>(0.3f * size - 1.0f, 0.3f * size - 1.0f, 0.4f * size, 0.4f * size);
    g.setColour(juce::Colours::black.withAlpha(0.5f * colour.getFloatAlpha()));
    // Keeping the proportions matters for the minimise bar, which would otherwise be stretched
    // into a square.
    g.fillPath(shape, shape.getTransformToScaleToFit(box, true));
}

juce::AttributedString MyLookAndFeel::createFileChooserHeaderText(const juce::String& title,
                                                                  const juce::String& instructions)
{
    juce::AttributedString text;
    text.setJustification(juce::Justification::centred);
    text.append(title + "\n\n", juce::Font(17.0f, juce::Font::bold), Role(4));
    text.append(instructions, juce::Font(14.0f), Role(4));
    return text;
}

void MyLookAndFeel::layoutFileBrowserComponent(juce::FileBrowserComponent& browser,
                                               juce::DirectoryContentsDisplayComponent* list,
                                               juce::FilePreviewComponent* preview, juce::ComboBox* pathBox,
                                               juce::TextEditor* nameBox, juce::Button* upButton)
{
    // Leaves 8 pixels at each side; w is the width of the column holding the list and its boxes,
    // and shrinks if there is a preview.
    int w = browser.getWidth() - 16;
    const int h = browser.getHeight();
    if (preview != nullptr)
    {
        // A browser 616 wide has w = 600: the preview takes 200 from x = 408, and w drops to 396,
        // so the list ends at 404 with 4 pixels between them.
        preview->setBounds(w - w / 3 + 8, 0, w / 3, h);
        w -= w / 3 + 4;
    }
    if (pathBox != nullptr) pathBox->setBounds(8, 4, w - 56, 22);
    // Ends at w + 8, flush with the right edge of the list, and 6 pixels after the path box.
    if (upButton != nullptr) upButton->setBounds(w - 42, 4, 50, 22);
    int y = 30;
    // The list's interface is not itself a Component, hence the cast. It gives null for no list
    // too, and the name box then moves up to y = 30.
    if (auto* listComponent = dynamic_cast<juce::Component*>(list))
    {
        // The 60 are 30 above for the path row and 30 below for the name row: in a browser 400
        // high the list ends at 370 and the name box starts at 374.
        listComponent->setBounds(8, 30, w, h - 60);
        y = listComponent->getBottom() + 4;
    }
    // A browser that offers a choice of file types has it beside the name.
    juce::Component* types = browser.findChildWithID("fileTypes");
    const int typesWidth = types != nullptr ? juce::jmin(220, w / 3) : 0;
    // The right edge is that of the list, less the type choice and a gap of 6. With w = 396 the
    // choice is 132 wide from x = 272, and the name box covers 58 to 266.
    if (nameBox != nullptr) nameBox->setBounds(58, y, w - 50 - typesWidth - (types != nullptr ? 6 : 0), 22);
    if (types != nullptr) types->setBounds(8 + w - typesWidth, y, typesWidth, 22);
}
