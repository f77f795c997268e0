/*
 * Runs one import dialog from settings to start callback. Each public function copies the importer
 * settings into a shared record and fills in the file fields, and the Show template lets the form
 * edit that record in place. The settings are touched again only when the window reports OK.
 */
#include "dialogs/ImportOptionsOpener.h"
#include "dialogs/Form_DlgCAD.h"
#include "dialogs/Form_DlgGerber.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "dialogs/Form_DlgNCDrill.h"
#include "gui/MyDocumentWindow.h"
#include <memory>

namespace
{
constexpr int resultOk = 2;
const char* const windowTitle = "Vantrello Import";

// The form gets a bare pointer, so the window's callback holds the shared record to keep it alive
// while the form can still write to it.
template <typename Record, typename Form>
void Show(MainForm* owner, std::shared_ptr<Record> record, std::function<void(const Record&)> start)
{
    auto* window = new MyDocumentWindow(owner, new Form(record.get()), MyDocumentWindow::None);
    window->Show(windowTitle, [record, start](int result) {
        if (result != resultOk) return;
        // Settings are updated before the import starts, so code run by the callback already sees
        // the new values. An empty callback just stores them.
        record->To(SettingsDataInstance);
        if (start) start(*record);
    });
}
}

void ImportOptionsOpener::ShowNCDrill(MainForm* owner, const juce::String& fileName,
                                      std::function<void(const ImportNCDrillOptions&)> start)
{
    auto record = std::make_shared<ImportNCDrillOptions>(ImportNCDrillOptions::From(SettingsDataInstance));
    record->FileName = fileName;
    Show<ImportNCDrillOptions, Form_DlgNCDrill>(owner, record, std::move(start));
}

void ImportOptionsOpener::ShowGerber(MainForm* owner, const juce::String& fileName,
                                     std::function<void(const ImportGerberOptions&)> start)
{
    auto record = std::make_shared<ImportGerberOptions>(ImportGerberOptions::From(SettingsDataInstance));
    record->FileName = fileName;
    Show<ImportGerberOptions, Form_DlgGerber>(owner, record, std::move(start));
}

void ImportOptionsOpener::ShowCAD(MainForm* owner, const juce::String& fileName, const juce::String& fileType,
                                  std::function<void(const ImportCADOptions&)> start)
{
    auto record = std::make_shared<ImportCADOptions>(ImportCADOptions::From(SettingsDataInstance));
    // Both fields must be set before Show, which hands the record to the form's constructor.
    record->FilePath = fileName;
    record->FileType = fileType;
    Show<ImportCADOptions, Form_DlgCAD>(owner, record, std::move(start));
}
