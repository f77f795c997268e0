#include "dialogs/Form_Editor.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "command/file/ProgramFiles.h"
#include "core/CoreInstances.h"
#include "core/TranslationTable.h"
#include "dialogs/MonospaceFont.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include <climits>

namespace
{
// Without a language table a dialog key shows its last part, as with one.
constexpr auto& Tr = Translation::TrShort;

juce::String WholeText(const Interpreter::LineListCls& store)
{
    return store.GetText(INT_MAX);
}
}

Form_Editor::Form_Editor() : editor(document, &tokeniser)
{
    updateButton.SetButtonText("Update");
    verifyButton.SetButtonText("Verify");
    updateButton.SetListener(this);
    verifyButton.SetListener(this);
    addAndMakeVisible(updateButton);
    addAndMakeVisible(verifyButton);

    // The store splits lines at line feeds; a carriage return would stay in each line.
    document.setNewLineCharacters("\n");
    editor.setFont(MonospaceFont::Get(16.0f));
    editor.setLineNumbersShown(false);
    editor.setTabSize(2, true);
    addAndMakeVisible(editor);
    setSize(800, 600);
}

Form_Editor::~Form_Editor() = default;

void Form_Editor::LoadProgram()
{
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    // The file the text came from; a program typed earlier remembers the
    // file it was edited from.
    fileName = store == nullptr ? juce::String()
             : store->IsUnsaved() ? store->GetUnsavedOrigin()
             : store->GetFileName() != nullptr ? juce::String(store->GetFileName()) : juce::String();
    GCodeTokeniser::ResetLineStart();
    document.replaceAllContent(store != nullptr ? WholeText(*store) : juce::String());
    document.clearUndoHistory();
    document.setSavePoint();
}

bool Form_Editor::Update()
{
    Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (Command::IsMachineBusy() || CommandInstance == nullptr || store == nullptr) return false;
    juce::String text = document.getAllContent();
    // The store ends every line with a line feed of its own; handing over the
    // document's last one as well would add an empty line at each update.
    if (text.endsWithChar('\n')) text = text.dropLastCharacters(1);
    // Text the user changed is in no file any more: it is marked as such,
    // so nothing replaces it without a question. Unchanged text is still
    // its file's.
    const bool edited = HasUnappliedEdits() || store->IsUnsaved() || fileName.isEmpty();
    // A text refused leaves the program loaded before it; the document keeps
    // the text so nothing the user typed is lost.
    const bool taken = ProgramFiles::LoadProgramText(text);
    if (taken && store->GetLineCount() > 0)
    {
        if (edited) store->MarkUnsaved(fileName);
        else store->SetFileName(fileName.toWideCharPointer());
    }
    if (taken) document.setSavePoint();
    return taken;
}

juce::String Form_Editor::Verify(bool show)
{
    const juce::String text = document.getAllContent();
    juce::MemoryBlock block(text.toRawUTF8(), text.getNumBytesAsUTF8());
    const juce::String message = Interpreter::CheckGCode(2, {}, nullptr, &block);
    if (show && message.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Tr("Error in G-Code"), message,
                                               Tr("OK"), this);
    else if (show)
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, Tr("Verify"),
                                               Tr("The G-code has no errors."), Tr("OK"), this);
    return message;
}

bool Form_Editor::ReadyToClose(Closing why, std::function<void()> closed)
{
    if (!HasUnappliedEdits()) return true;
    if (asking) return false;
    asking = true;
    afterClose = std::move(closed);
    juce::Component::SafePointer<Form_Editor> self(this);
    auto answered = [self](Answer answer) {
        if (self != nullptr) self->OnCloseAnswer(answer);
    };
    if (why == Closing::Quit)
        juce::AlertWindow::showOkCancelBox(
            juce::MessageBoxIconType::QuestionIcon, Tr("G-Code Editor"),
            Tr("Vantrello is closing, and the edited program has not been applied with Update. Discard the edits, "
               "or go on editing?"),
            Tr("Discard"), Tr("Cancel"), this,
            juce::ModalCallbackFunction::create([answered](int button) { answered(button == 1 ? Discard : KeepEditing); }));
    else
        juce::AlertWindow::showYesNoCancelBox(
            juce::MessageBoxIconType::QuestionIcon, Tr("G-Code Editor"),
            Tr("The edited program has not been applied with Update. Apply it to the loaded program, discard the edits, "
               "or go on editing?"),
            Tr("Apply"), Tr("Discard"), Tr("Cancel"), this,
            // The framework numbers the buttons 1, 2 and 0 (the last one).
            juce::ModalCallbackFunction::create([answered](int button) { answered(static_cast<Answer>(button)); }));
    return false;
}

void Form_Editor::OnCloseAnswer(Answer answer)
{
    asking = false;
    std::function<void()> closed = std::move(afterClose);
    afterClose = nullptr;
    if (answer == KeepEditing) return;
    if (answer == Apply && !Update())
    {
        juce::AlertWindow::showMessageBoxAsync(
            juce::MessageBoxIconType::WarningIcon, Tr("G-Code Editor"),
            Tr("The program could not take the text now (the machine is busy or the text was refused); "
               "the editor stays open with it."),
            Tr("OK"), this);
        return;
    }
    CloseWindow();
    if (closed) closed();
}

void Form_Editor::CloseWindow()
{
    if (auto* window = findParentComponentOfClass<MyDocumentWindow>()) window->CloseWithResult(0);
}

void Form_Editor::OnButtonClicked(MyBaseComp* sender)
{
    if (Command::IsMachineBusy()) return;
    if (sender == &updateButton) Update();
    else if (sender == &verifyButton) Verify(true);
}

void Form_Editor::resized()
{
    auto area = getLocalBounds().withTrimmedLeft(10).withTrimmedRight(10).withTrimmedBottom(15);
    updateButton.setBounds(10, 4, 80, 24);
    verifyButton.setBounds(100, 4, 80, 24);
    area.removeFromTop(32);
    editor.setBounds(area);
}
