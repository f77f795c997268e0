#include "gui/MainWindow.h"
#include "gui/IconImages.h"
#include "gui/MainForm.h"
#include "gui/StopKeys.h"
#include "core/ThemeColourTable.h"
#include "gui/lookandfeel/MyLookAndFeel.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "command/dispatch/Command.h"
#include "command/jog/JogHandlers.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"

std::atomic<bool> MainWindow::anyReady { false };

MainWindow* MainWindowInstance = nullptr;

MainWindow::MainWindow()
    : juce::DocumentWindow("Vantrello", ThemeColourTable::Current(16), juce::DocumentWindow::allButtons, true)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::Process::setPriority(juce::Process::HighPriority);
    juce::Thread::setCurrentThreadName("Vantrello");
    lookAndFeel = std::make_unique<MyLookAndFeel>();
    lookAndFeel->setUsingNativeAlertWindows(false);
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());

    setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
    setWantsKeyboardFocus(true);
    addKeyListener(this);
    // The stop keys act wherever the keyboard is, not only here.
    StopKeys::Install();
    setUsingNativeTitleBar(false);
    ApplyLook();

    // A border of our own in front of the others, so the whole frame resizes.
    border = std::make_unique<juce::ResizableBorderComponent>(this, getConstrainer());
    Component::addChildComponent(*border);
    border->setVisible(true);
    border->setAlwaysOnTop(true);
    setResizable(true, false);
    setResizeLimits(640, 480, 10000, 10000);

    const SettingsData& s = SettingsDataInstance;
    if (s.displayW != 0 && s.displayH != 0)
        setBounds(s.displayX, s.displayY, s.displayW, s.displayH);
    else if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setBounds(display->userArea.withSizeKeepingCentre(juce::roundToIntAccurate(display->userArea.getWidth() * 0.6),
                                                          juce::roundToIntAccurate(display->userArea.getHeight() * 0.6)));
    else
        centreWithSize(1024, 700);
    Component::addAndMakeVisible(menuBar);
    menuBar.setModel(this);
}

MainWindow::~MainWindow()
{
    JUCE_ASSERT_MESSAGE_THREAD
    BeginShutdown();
    menuBar.setModel(nullptr);
    removeKeyListener(this);
    StopKeys::Uninstall();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
    border.reset();
    lookAndFeel.reset();
}

void MainWindow::ApplyLook()
{
    const SettingsData& s = SettingsDataInstance;
    const juce::String description(s.description);
    setName(description.isNotEmpty() ? description : juce::String("Vantrello"));
    const juce::MemoryBlock& icon = IconImages::ProgramIcon();
    setIcon(RenderIconImage((int) (s.displayMenuSize * 0.75), icon.getData(), (int) icon.getSize(),
                            ThemeColourTable::Current(14).contrasting(0.4f)));
    setTitleBarHeight(s.displayMenuSize);
    setBackgroundColour(ThemeColourTable::Current(16));
    repaint();
}

void MainWindow::RefreshProgramTitle()
{
    const juce::String title = MyLookAndFeel::ProgramTitle();
    if (title == shownProgramTitle) return;
    shownProgramTitle = title;
    repaint(0, 0, getWidth(), getTitleBarHeight());
}

void MainWindow::SetMainForm(MainForm* form)
{
    mainForm = form;
    setContentNonOwned(form, false);
}

void MainWindow::FinishStartup(bool hidden)
{
    // A window shown and hidden again would flash on the screen of a machine
    // started hidden (and be seen by anything watching for it).
    if (!hidden) setVisible(true);
    setOpaque(true);
    menuBar.setVisible(true);
    ready = true;
    anyReady = true;
    if (!hidden && SettingsDataInstance.displayState == 1) setFullScreen(true);
    resized();
}

void MainWindow::BeginShutdown()
{
    if (ready && isShowing() && mainForm != nullptr && mainForm->isShowing()) SaveWindowState();
    ready = false;
    anyReady = false;
    if (mainForm != nullptr)
    {
        clearContentComponent();
        mainForm = nullptr;
    }
}

void MainWindow::SaveWindowState()
{
    SettingsData& s = SettingsDataInstance;
    if (isFullScreen())
    {
        s.displayState = 1;
        return;
    }
    const auto b = getBounds();
    s.displayX = b.getX();
    s.displayY = b.getY();
    s.displayW = b.getWidth();
    s.displayH = b.getHeight();
    s.displayState = 0;
}

void MainWindow::resized()
{
    juce::DocumentWindow::resized();
    if (border != nullptr) border->setBounds(getLocalBounds());
    int width = 0;
    for (const auto& name : getMenuBarNames())
        width += getLookAndFeel().getMenuBarItemWidth(menuBar, 0, name);
    const int height = getLookAndFeel().getDefaultMenuBarHeight();
    menuBar.setBounds(40, (getTitleBarHeight() - height) / 2 + 1, width, height);
    if (ready && isShowing() && mainForm != nullptr && mainForm->isShowing()) SaveWindowState();
}

void MainWindow::RefreshMenuBar()
{
    menuBar.setModel(nullptr);
    menuBar.setModel(this);
    resized();
}

void MainWindow::closeButtonPressed()
{
    RunCommand(Command::IdFileExit);
}

bool MainWindow::RunCommand(int id, int state)
{
    if (CommandInstance == nullptr || CommandInstance->ExecuteCommand(id, nullptr, state) == 0) return false;
    if (SettingsDataInstance.displayCommandHistory != 0) RecordInHistory(id);
    return true;
}

void MainWindow::RecordInHistory(int id)
{
    // The MDI menu would only record itself, and jogging would flood the history.
    if ((id >= CommandId::MdiMenu && id <= CommandId::MdiClearHistory)
        || (id >= CommandId::JogMenu && id <= CommandId::JogSpeedDecrease))
        return;
    // A recent file changes its place in the list: run again, it opens the latest.
    if (id >= CommandId::RecentMenu && id <= CommandId::RecentLast) id = CommandId::FileOpenLast;
    const CommandItem* item = CommandInstance != nullptr ? CommandInstance->GetItem(id) : nullptr;
    if (item == nullptr || CompGCodeInstance == nullptr) return;
    CompGCodeInstance->GetMDI().RememberLine("//" + item->displayText, id);
}

void MainWindow::menuItemSelected(int id, int)
{
    if (id != 0) RunCommand(id);
}

// ---- keys

int64_t MainWindow::KeyValue(const juce::KeyPress& key)
{
    return ((int64_t) key.getModifiers().getRawFlags() << 32) | (uint32_t) key.getKeyCode();
}

bool MainWindow::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (CommandInstance == nullptr) return true;
    int id = CommandInstance->FindByKey(KeyValue(key));
    // Jog keys are polled while they are held.
    if (CommandId::IsHeldJog(id)) return true;
    // A stop key stops with the modifiers of a held jog key too.
    const int stopId = StopKeys::CommandOf(key);
    if (stopId != 0) id = stopId;
    const bool stopKey = stopId != 0;
    const bool jogging = MotionEngineInstance != nullptr && MotionEngineInstance->GetJogDir(nullptr) != 0;
    // A running jog swallows other keys, but never the ones that stop the machine.
    if (jogging && !stopKey) return true;
    const bool ran = id != 0 && RunCommand(id, 1);
    // A typed character that no command took starts an MDI line.
    const juce::juce_wchar c = key.getTextCharacter();
    if (!ran && c >= 32 && c <= 127 && CompGCodeInstance != nullptr)
    {
        Comp_MDI& mdi = CompGCodeInstance->GetMDI();
        if (mdi.isShowing())
        {
            mdi.insertTextAtCaret(juce::String::charToString(c));
            mdi.grabKeyboardFocus();
        }
    }
    return true;
}

bool MainWindow::keyStateChanged(bool, juce::Component*)
{
    bool step = false;
    PollKeyboardJog(step);
    return true;
}

void MainWindow::modifierKeysChanged(const juce::ModifierKeys&)
{
    bool step = false;
    PollKeyboardJog(step);
}

int32_t MainWindow::HeldJogBits(bool& step)
{
    step = false;
    if (CommandInstance == nullptr) return 0;
    const int modifiers = juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags() & 7;
    int32_t bits = 0;
    for (int id = CommandId::JogFirst; id <= CommandId::JogLast; ++id)
    {
        const int64_t key = CommandInstance->GetKeyForCommand(id);
        if (key == 0 || (int) ((key >> 32) & 7) != modifiers) continue;
        if (!juce::KeyPress::isKeyCurrentlyDown((int) (key & 0xffffffff))) continue;
        bool isStep = false;
        bits |= JogHandlers::JogCommandBits(id, isStep);
        step = step || isStep;
    }
    return bits;
}

void MainWindow::PollKeyboardJog(bool& step)
{
    step = false;
    MotionEngine* engine = MotionEngineInstance;
    if (CommandInstance == nullptr || engine == nullptr) return;
    const int32_t bits = HeldJogBits(step);
    const double speed = SettingsDataInstance.jogSpeed;
    const bool jogging = engine->GetJogDir(nullptr) != 0;
    if (bits == 0)
    {
        refusedJogBits = 0;
        // A running jog ends the moment its key is let go.
        if (jogging) engine->Jog(0, 0.0);
        ConfirmJogKeysReleased();
    }
    else if (!jogging)
    {
        // A stop or pause that came while every jog key was up held none of
        // them: a fresh press has nothing to be let go first.
        if (jogKeysUp) engine->Jog(0, 0.0);
        jogKeysUp = false;
        // Asked before the jog: once it starts, the engine is busy with it.
        const char* why = engine->JogRefusal();
        if (step) engine->JogStep(bits, SettingsDataInstance.jogStep, speed);
        else engine->Jog(bits, speed);
        if (why != nullptr && bits != refusedJogBits)
        {
            MainForm::SetStatusText(Translation::Tr(why));
            shownJogRefusal = why;
        }
        refusedJogBits = why != nullptr ? bits : 0;
    }
    else if (step)
        engine->Jog(0, 0.0);
    else
        engine->Jog(bits, speed);
}

void MainWindow::ForgetStaleJogRefusal()
{
    if (shownJogRefusal.isEmpty()) return;
    // The refusal answered a press: once the keys are let go it no longer
    // says what the machine does (the hold itself shows on Pause, and the
    // log keeps the refusal). Only the keys' own word: a message said since stays.
    MainForm::ClearStatusTextIf(Translation::Tr(shownJogRefusal));
    shownJogRefusal.clear();
}

void MainWindow::ConfirmJogKeysReleased()
{
    // What a key's press holds on to (one step per press, and no jog again
    // after a stop until the key is let go) is let go once the keys stay up.
    // A held key repeats as a release and a press, and on a busy display the
    // press may come after the release was taken for the key let go: the
    // held key would then step or jog again through the stop.
    juce::Component::SafePointer<MainWindow> self(this);
    juce::Timer::callAfterDelay(jogReleaseConfirmMs, [self] {
        MotionEngine* engine = MotionEngineInstance;
        bool step = false;
        if (self == nullptr || engine == nullptr || self->HeldJogBits(step) != 0) return;
        engine->ClearJogStepHold();
        // Also without a jog running: the release is what lets a jog held
        // through a stop be asked for again.
        engine->Jog(0, 0.0);
        self->jogKeysUp = true;
        self->ForgetStaleJogRefusal();
    });
}
