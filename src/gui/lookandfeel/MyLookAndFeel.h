#pragma once
// The program's look and feel: window background and border, menus,
// toolbars, sliders, progress bars, toggle buttons and resizer bars in the
// theme colours of the current colour set, read at drawing time so a change
// of set shows at the next repaint. Also the shared button-face painter of
// the toolbar items, panel header buttons and the jog pad.
//
// Message thread only. One object lives as long as the main window, which
// makes it the default look and feel.
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class MyLookAndFeel : public juce::LookAndFeel_V3
{
public:
    MyLookAndFeel() = default;

    /// A new image (the caller owns it) of a button face: optional stretched
    /// background image, a press fill and hover frame, then the icon (binary
    /// path data) or, without icon, the text shortened from its end to fit.
    /// Either data pointer may be null.
    static std::unique_ptr<juce::Drawable> DrawButtonFace(int width, int height, int offsetX, int offsetY,
                                                          const void* backgroundImageData, int backgroundImageSize,
                                                          float scale, float rotation, const void* iconPathData,
                                                          int iconPathSize, const juce::Colour& iconColour,
                                                          bool hover, bool down, const juce::Colour& frameColour,
                                                          const juce::String& text);
    static std::unique_ptr<juce::Drawable> DrawIconFace(int size, const void* iconPathData, int iconPathSize,
                                                        const juce::Colour& colour, bool hover, float scale);
    /// The text DrawButtonFace draws for `text` on a face `width` wide.
    static juce::String FitFaceText(const juce::String& text, int width);
    /// Saturation up with focus, down without; darker or lighter when pressed
    /// or hovered.
    static juce::Colour GetBaseColour(juce::Colour colour, bool focus, bool hover, bool down);
    /// `colour` with black (light colours) or white (dark ones) laid over at `amount`.
    static juce::Colour Contrast(juce::Colour colour, float amount);
    static void DrawGlassBar(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float outline);
    static void DrawToggleTick(juce::Graphics& g, float x, float y, float w, float h, juce::Colour colour,
                               bool ticked, bool enabled, bool hover);

    /// Every message box of the program is a MessageBoxWindow: logged, and
    /// never in the way of the emergency stop.
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType icon, int numButtons,
                                         juce::Component* associated) override;
    /// A menu's window hears the stop keys before the menu's own keys.
    void preparePopupMenuWindow(juce::Component& window) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawProgressBar(juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                         const juce::String& text) override;
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    /// The framework's item, with the shortcut text kept clear of the menu's
    /// right edge.
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    /// The pop-up boxes (a typed value, the MDI history) on the dialogs'
    /// background, so the theme's text colour reads on them in every set.
    void drawCallOutBoxBackground(juce::CallOutBox&, juce::Graphics&, const juce::Path& path,
                                  juce::Image& cachedImage) override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
                                   int& idealHeight) override;
    void drawMenuBarBackground(juce::Graphics&, int, int, bool, juce::MenuBarComponent&) override {}
    int getDefaultMenuBarHeight() override;
    void drawMenuBarItem(juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                         bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                         juce::MenuBarComponent&) override;
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                    juce::Slider&) override;
    void drawLinearSliderThumb(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                               juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;
    void drawResizableFrame(juce::Graphics&, int, int, const juce::BorderSize<int>&) override {}
    void fillResizableWindowBackground(juce::Graphics&, int w, int h, const juce::BorderSize<int>&,
                                       juce::ResizableWindow&) override;
    void drawResizableWindowBorder(juce::Graphics&, int w, int h, const juce::BorderSize<int>&,
                                   juce::ResizableWindow&) override;
    void drawStretchableLayoutResizerBar(juce::Graphics&, int w, int h, bool isVerticalBar, bool isMouseOver,
                                         bool isMouseDragging) override;
    void paintToolbarBackground(juce::Graphics&, int width, int height, juce::Toolbar&) override;
    void paintToolbarButtonBackground(juce::Graphics&, int width, int height, bool isMouseOver, bool isMouseDown,
                                      juce::ToolbarItemComponent&) override;
    void paintToolbarButtonLabel(juce::Graphics&, int x, int y, int width, int height, const juce::String& text,
                                 juce::ToolbarItemComponent&) override;

    // Window title bars and their buttons, the file chooser (MyLookAndFeelWindow.cpp).
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    /// Close, minimise and maximise as glass buttons; null for any other type.
    juce::Button* createDocumentWindowButton(int buttonType) override;
    void positionDocumentWindowButtons(juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                       int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                       juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;
    juce::AttributedString createFileChooserHeaderText(const juce::String& title,
                                                       const juce::String& instructions) override;
    void layoutFileBrowserComponent(juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                    juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                    juce::TextEditor* filenameBox, juce::Button* goUpButton) override;
    /// The title-bar button size: the menu size less 4, at most 32.
    static int TitleButtonSize();
    /// What the main window's title shows of the loaded program: its file,
    /// or that no file holds it; empty without a program.
    static juce::String ProgramTitle();

    /// A title-bar button: a glass sphere in its colour with its shape on it,
    /// brighter the nearer it is to being pressed.
    class GlassWindowButton final : public juce::Button
    {
    public:
        GlassWindowButton(const juce::String& name, juce::Colour colour, const juce::Path& normalShape,
                          const juce::Path& toggledShape);
        void paintButton(juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

    private:
        juce::Colour colour;
        juce::Path normalShape, toggledShape;
    };
};
