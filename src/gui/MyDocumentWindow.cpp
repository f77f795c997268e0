#include "gui/MyDocumentWindow.h"
#include "gui/MainForm.h"

MyDocumentWindow::MyDocumentWindow(MainForm* ownerForm, juce::Component* content, int flags)
    : juce::DocumentWindow(juce::String(), juce::Colour(0xff2b2f33), juce::DocumentWindow::closeButton),
      owner(ownerForm)
{
    JUCE_ASSERT_MESSAGE_THREAD
    setUsingNativeTitleBar(true);
    setResizable((flags & Resizable) != 0, false);
    setContentOwned(content, true);
}

MyDocumentWindow::~MyDocumentWindow()
{
    JUCE_ASSERT_MESSAGE_THREAD
}

void MyDocumentWindow::Show(const juce::String& title, std::function<void(int)> onClose)
{
    setName(title);
    centreAroundComponent(owner.getComponent(), getWidth(), getHeight());
    setVisible(true);
    enterModalState(true, juce::ModalCallbackFunction::create([onClose](int result) {
                        if (onClose) onClose(result);
                    }),
                    true);
}

void MyDocumentWindow::closeButtonPressed()
{
    exitModalState(0);
}
