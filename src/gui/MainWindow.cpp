#include "gui/MainWindow.h"
#include "gui/MainForm.h"
#include "command/Command.h"
#include "motion/kinematics/KinematicsItem.h"
#include "core/SettingsData.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "interpreter/ControllerStateView.h"
#include "interpreter/MotionBufferView.h"
#include "motion/MotionInstances.h"
#include "motion/engine/MotionEngine.h"
#include "motion/kinematics/KinematicsInstances.h"
#include "motion/record/MotionCtrl.h"

namespace { MainWindow* instance = nullptr; }

MainWindow* MainWindow::GetInstance() { return instance; }

MainWindow::MainWindow()
    : juce::DocumentWindow("Vantrello", juce::Colour(0xff2b2f33), juce::DocumentWindow::allButtons)
{
    JUCE_ASSERT_MESSAGE_THREAD
    instance = this;
    KinematicsItem::RegisterServices();
    MainForm::RegisterServices();
    StartMachine();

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
    ControllerStateInstance->OpenSaved();
    ready = true;
}

// The machine objects in the start-up order: kinematics, controller state,
// motion engine. The controller is opened once the window exists.
void MainWindow::StartMachine()
{
    KinematicsItem* entry = KinematicsItem::GetCurrent();
    KinematicsInstanceReplace(entry != nullptr ? entry->Create() : nullptr);
    if (entry != nullptr) KinematicsInstanceSetParams(entry->GetParamValues());

    ControllerStateInstance = new ControllerState();
    ControllerStateView::Install(&ControllerStateInstance->GetParamView());

    MotionEngineInstance = new MotionEngine();
    MotionCtrlInstance = MotionEngineInstance;
    MotionBufferView::Install(&MotionEngineInstance->GetBufferView());
}

// In reverse: the controller closes first, so the simulator's thread has ended
// and its position is in the settings record before the application saves it;
// the engine's thread stops before anything it reads goes away.
void MainWindow::StopMachine()
{
    if (ControllerStateInstance != nullptr) ControllerStateInstance->Close();
    if (MotionEngine* engine = MotionEngineInstance)
    {
        engine->Halt();
        MotionBufferView::Install(nullptr);
        MotionCtrlInstance = nullptr;
        MotionEngineInstance = nullptr;
        delete engine;
    }
    ControllerStateView::Install(nullptr);
    delete ControllerStateInstance;
    ControllerStateInstance = nullptr;
    KinematicsInstanceReplace(nullptr);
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
    StopMachine();
    if (instance == this) instance = nullptr;
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
