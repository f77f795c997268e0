#include "gui/MainWindow.h"
#include "gui/MainForm.h"
#include "command/Command.h"
#include "motion/kinematics/KinematicsItem.h"
#include "core/SettingsData.h"

namespace { MainWindow* instance = nullptr; }

MainWindow* MainWindow::GetInstance() { return instance; }

MainWindow::MainWindow()
    : juce::DocumentWindow("Vantrello", juce::Colour(0xff2b2f33), juce::DocumentWindow::allButtons)
{
    JUCE_ASSERT_MESSAGE_THREAD
    instance = this;
    KinematicsItem::RegisterServices();
    MainForm::RegisterServices();

    command = std::make_unique<Command>();
    CommandInstance = command.get();

    juce::String title(SettingsDataInstance.description);
    setName(title.isNotEmpty() ? title : juce::String("Vantrello"));
    setUsingNativeTitleBar(true);
    setResizable(true, true);
    setContentOwned(new MainForm(), false);

    auto& s = SettingsDataInstance;
    if (s.displayW > 100 && s.displayH > 100)
        setBounds(s.displayX, s.displayY, s.displayW, s.displayH);
    else
        centreWithSize(1024, 700);
    setVisible(true);
    ready = true;
}

MainWindow::~MainWindow()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ready = false;
    auto& s = SettingsDataInstance;
    if (isShowing() && ! isMinimised())
    {
        auto b = getBounds();
        s.displayX = b.getX(); s.displayY = b.getY(); s.displayW = b.getWidth(); s.displayH = b.getHeight();
    }
    clearContentComponent();
    CommandInstance = nullptr;
    command.reset();
    if (instance == this) instance = nullptr;
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
