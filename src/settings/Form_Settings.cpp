/*
 * Runs the dialog around one page at a time: choosing a list row destroys the current page and
 * creates the next from its registry entry, and the pages share one settings copy. Key bindings
 * and kinematics parameters live outside that copy, in rows and vectors filled by the constructor,
 * so OK has to write them back separately. Closing hands a code to the hosting window's modal
 * state and keeps it in `result`, which the destructor reads once more.
 */
#include "settings/Form_Settings.h"
#include "settings/SettingsInstances.h"
#include "settings/SettingsPageList.h"
#include "settings/widgets/WidgetTheme.h"
#include "core/AppServices.h"
#include "core/SettingsData.h"
#include "kinematics/KinematicsItem.h"

namespace
{
int PageCount()
{
    return (int) SettingsPageList::GetPages().size();
}
}

Form_Settings::Form_Settings(SettingsData* copy) : settingsCopy(copy)
{
    okButton.setButtonText("OK");
    cancelButton.setButtonText("Cancel");
    // The dialog window presses the button of this ID on Escape.
    cancelButton.setComponentID("cancel");
    bindingRows.Build(CommandBindingTableInstance);
    // Pages edit these copies, so the registry's own values stay as they are until
    // ApplyKinematicsParams puts the copies back by id.
    for (const KinematicsItem* k : KinematicsItem::GetRegistry())
    {
        std::vector<double> values;
        for (int i = 0; i < k->GetParamCount(); ++i) values.push_back(k->GetParamValue(i));
        kinematicsParams.emplace_back(k->id, std::move(values));
    }

    pageList.setModel(this);
    pageList.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    const int count = PageCount();
    // An empty registry is handled apart because jlimit needs an upper bound that is not below the
    // lower one. A remembered page past the end becomes the last one: with 5 pages, 9 turns into
    // 4.
    const int start = count > 0 ? juce::jlimit(0, count - 1, SettingsDataInstance.settingsPageNumber) : 0;
    SettingsDataInstance.settingsPageNumber = start;
    // Selecting the row calls selectedRowsChanged, which creates the first page. The model, the
    // binding rows and the kinematics values must therefore be in place before this line.
    if (count > 0) pageList.selectRow(start);

    pageList.setRowHeight(22);
    addAndMakeVisible(pageList);
    addAndMakeVisible(pageArea);
    for (auto* b : { &okButton, &cancelButton })
    {
        b->addListener(this);
        addAndMakeVisible(*b);
    }
}

Form_Settings::~Form_Settings()
{
    // The page holds a pointer to this dialog, and bindingRows and kinematicsParams are declared
    // after currentPage. Left to member destruction, the page would outlive them.
    DetachPage();
    // Runs after the page is gone, so values that a page stores while being destroyed are applied
    // too. After Cancel, or without a hosting window, `result` is not 2 and nothing is applied
    // here.
    if (result == 2) ApplyKinematicsParams();
    pageList.setModel(nullptr);
}

// The limits are not all inclusive: 1001 gives 750 but 1000 gives 600, 601 gives 600 but 600 gives
// 480, and 481 gives 480 but 480 gives 400. A height of 0 also ends at 400.
int Form_Settings::WindowHeightFor(int displayHeight)
{
    if (displayHeight > 1000) return 750;
    if (displayHeight > 600) return 600;
    if (displayHeight >= 481) return 480;
    return 400;
}

void Form_Settings::GetKinematicsParams(int id, std::vector<double>& out) const
{
    out.clear();
    for (const auto& k : kinematicsParams)
        if (k.first == id) out = k.second;
}

void Form_Settings::SetKinematicsParams(int id, const std::vector<double>& values)
{
    for (auto& k : kinematicsParams)
        if (k.first == id) k.second = values;
}

void Form_Settings::ApplyKinematicsParams()
{
    for (const auto& k : kinematicsParams)
    {
        KinematicsItem* item = KinematicsItem::FindById(k.first);
        if (item == nullptr) continue;
        // The item's own parameter count rules: surplus stored values are ignored and missing ones
        // become 0. With three parameters and the stored values 5 and 7, the third is set to 0.
        for (int i = 0; i < item->GetParamCount(); ++i)
            item->SetParamValue(i, i < (int) k.second.size() ? k.second[(size_t) i] : 0.0);
    }
}

int Form_Settings::getNumRows()
{
    return PageCount();
}

void Form_Settings::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box also paints the empty space below its last row, with row numbers past the end.
    if (row < 0 || row >= PageCount()) return;
    if (selected)
    {
        g.setColour(WidgetTheme::Role(4));
        g.fillRect(2, 2, width - 4, height - 4);
    }
    // Leading digits are dropped, and a colon marks an indented entry that shows only the text
    // after it. "12 Axes: Homing" is drawn as "Homing", starting at x = 30 + 6 = 36.
    juce::String caption = SettingsPageList::GetPages()[(size_t) row]->GetCaption();
    caption = caption.trimCharactersAtStart("0123456789").trimStart();
    int indent = 0;
    if (caption.containsChar(':'))
    {
        caption = caption.fromFirstOccurrenceOf(":", false, false).trim();
        indent = 30;
    }
    // Role 4 is the normal text colour and also the selection fill, so selected text needs another
    // role to be readable.
    g.setColour(WidgetTheme::Role(selected ? 13 : 4));
    g.setFont(juce::Font(15.0f, juce::Font::plain));
    g.drawText(caption, indent + 6, 0, width - 2, height, juce::Justification::centredLeft, true);
}

void Form_Settings::SelectPage(int index)
{
    pageList.selectRow(index);
}

void Form_Settings::selectedRowsChanged(int row)
{
    // A row of -1 means that the selection was cleared; the page shown stays.
    if (row < 0 || row >= PageCount()) return;
    // Remembered in the live record too, so the dialog reopens here even after Cancel.
    SettingsDataInstance.settingsPageNumber = row;
    if (settingsCopy != nullptr) settingsCopy->settingsPageNumber = row;
    DetachPage();
    SettingsPageList* entry = SettingsPageList::GetPages()[(size_t) row];
    currentPage.reset(entry->Create(this));
    if (currentPage == nullptr) return;
    currentPage->setName(entry->GetCaption());
    // The false leaves ownership with currentPage; otherwise the viewport would delete the page as
    // well.
    pageArea.setViewedComponent(currentPage.get(), false);
    // The new page has no size yet; the dialog's layout gives it one and makes it place its rows.
    resized();
}

// The viewport lets go of the page before the page is deleted, so it is never left showing a
// destroyed component.
void Form_Settings::DetachPage()
{
    // Leaving a page discards nothing: pages write the copy as the user edits.
    pageArea.setViewedComponent(nullptr, false);
    currentPage.reset();
}

void Form_Settings::buttonClicked(juce::Button* b)
{
    if (b == &okButton) OnOk();
    else if (b == &cancelButton && findParentComponentOfClass<juce::DocumentWindow>() != nullptr)
        CloseWindow(1);
}

// A failed key file does not keep the dialog open: the error is logged, the message box appears
// without blocking, and the kinematics values and the closing code still follow.
void Form_Settings::OnOk()
{
    lastWriteError.clear();
    // Without a command table there are no rows: writing would only empty
    // the user's "Keys.txt".
    if (CommandBindingTableInstance != nullptr
        && !bindingRows.Write(KeyBindingRows::KeysFileOfProfile(), CommandBindingTableInstance, lastWriteError))
    {
        AppServices::LogAdd(("Key bindings not saved: " + lastWriteError).toStdString());
        if (isShowing())
            juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Vantrello Settings",
                                                   "The key bindings could not be saved; the previous ones stay in use.\n\n"
                                                       + lastWriteError);
    }
    ApplyKinematicsParams();
    if (findParentComponentOfClass<juce::DocumentWindow>() != nullptr) CloseWindow(2);
}

void Form_Settings::CloseWindow(int code)
{
    // Stored before the modal state ends, since that may lead to the dialog's destruction and the
    // destructor tests this value.
    result = code;
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>()) window->exitModalState(code);
}

void Form_Settings::resized()
{
    auto r = getLocalBounds().reduced(2);
    auto strip = r.removeFromBottom(35);
    auto list = r.removeFromLeft(170);
    r.removeFromLeft(3);
    pageList.setBounds(list);
    pageArea.setBounds(r);
    if (currentPage != nullptr)
    {
        // The 20 px on the right are left for the vertical scroll bar. At a dialog width of 780
        // the area is 780 - 4 - 170 - 3 = 603 wide and the page 583.
        currentPage->setBounds(0, 0, juce::jmax(0, r.getWidth() - 20), r.getHeight());
        // setBounds lays the page out only when its size changes, so this call covers the other
        // case. The page then replaces the height given above with that of its rows.
        currentPage->resized();
    }
    // Slots of 80 px are filled from the right, so Cancel comes first and ends up rightmost. With
    // the strip ending at 778, Cancel spans 703 to 773 and OK 623 to 693.
    int slotRight = strip.getRight();
    for (auto* b : { &cancelButton, &okButton })
    {
        b->setBounds(slotRight - 80 + 5, strip.getY() + 5, 70, 25);
        slotRight -= 80;
    }
}

void Form_Settings::PaintPanel(juce::Graphics& g, juce::Rectangle<int> r)
{
    g.setGradientFill(juce::ColourGradient(WidgetTheme::Role(8), 0.0f, 0.0f, WidgetTheme::Role(7),
                                           0.0f, (float) (r.getHeight() - 1), true));
    g.fillRect(r);
    g.setColour(WidgetTheme::Role(5));
    g.fillRect(r.getX(), r.getY() + 2, r.getWidth(), 1);
    g.setColour(WidgetTheme::Role(6));
    g.drawRect(r.reduced(1), 1);
}

void Form_Settings::paint(juce::Graphics& g)
{
    PaintPanel(g, pageList.getBounds());
    auto area = pageArea.getBounds();
    // Narrowed by the same 20 px as the page in resized, so the panel ends where the page does;
    // the two numbers must change together.
    PaintPanel(g, area.withWidth(juce::jmax(0, area.getWidth() - 20)));
}
