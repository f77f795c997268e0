/*
 * Lets the user pick a kinematics and edit its parameter list, which the dialog holds per id. The
 * constructor, and OnIntChanged after a new choice, call OpenPanel, which loads the list into a
 * dedicated panel or into generic sliders. ClosePanel writes the values back under `shownId` and
 * clears the display. It has to run before another OpenPanel, because that appends to `params` and
 * replaces `panel`.
 */
#include "settings/pages/Form_Settings_MotionKinematic.h"
#include "core/SettingsData.h"
#include "kinematics/KinematicsItem.h"
#include "settings/Form_Settings.h"
#include "settings/SettingsPageList.h"
#include <cmath>

namespace
{
SettingsPageListStore<Form_Settings_MotionKinematic> registration("203 Motion:Kinematic");
}

Form_Settings_MotionKinematic::Form_Settings_MotionKinematic(Form_Settings* owner)
    : Form_SettingsBase(owner, "Motion Kinematic")
{
    kinematics.SetCaption("Kinematic:");
    kinematics.preferredWidth = 280;
    // Ids of 0 or below are left out of the list; 0 is the value `shownId` uses for nothing shown.
    for (const KinematicsItem* k : KinematicsItem::GetRegistry())
        if (k->id > 0) kinematics.addItem(k->description, k->id);
    kinematics.SetSelectedId(settings->motionKinematicsId);
    kinematics.SetListener(this);
    addAndMakeVisible(kinematics);
    addAndMakeVisible(rule);
    // A stored id the registry does not know opens kinematics 1 instead, without changing the
    // stored id here.
    const KinematicsItem* item = KinematicsItem::FindById(settings->motionKinematicsId);
    OpenPanel(item != nullptr ? item : KinematicsItem::FindById(1));
}

Form_Settings_MotionKinematic::~Form_Settings_MotionKinematic()
{
    // Saves the shown values one last time, so a dialog that was passed in must still be alive
    // when the page is destroyed.
    ClosePanel();
}

void Form_Settings_MotionKinematic::OpenPanel(const KinematicsItem* item)
{
    if (item == nullptr) return;
    shownId = item->id;
    std::vector<double> values;
    if (dialog != nullptr) dialog->GetKinematicsParams(item->id, values);
    panel = KinematicsPanel::Create(item->id);
    if (panel != nullptr)
    {
        panel->SetUnits(settings->units);
        panel->SetValues(values);
        panel->setTopLeftPosition(10, 0);
        addAndMakeVisible(*panel);
        Relayout();
        return;
    }
    for (int i = 0; i < item->GetParamCount(); ++i)
    {
        auto s = std::make_unique<MySlider>();
        s->SetCaption(juce::String(item->GetParamName(i)) + ":");
        s->preferredWidth = 150;
        s->SetRange(-1000000, 1000000, 0.0001, 1, 1000, std::nan(""));
        // Parameters beyond the stored list start at 0: with four names and two values, the last
        // two rows show 0.
        s->SetValue(i < (int) values.size() ? values[(size_t) i] : 0.0);
        s->SetListener(this);
        addAndMakeVisible(*s);
        params.push_back(std::move(s));
    }
    Relayout();
}

void Form_Settings_MotionKinematic::ClosePanel()
{
    if (shownId != 0 && dialog != nullptr)
    {
        std::vector<double> values;
        if (panel != nullptr)
        {
            // Values beyond the panel's rows are kept as the dialog holds them.
            dialog->GetKinematicsParams(shownId, values);
            panel->GetValues(values);
        }
        else
            for (auto& s : params) values.push_back(s->GetValue());
        dialog->SetKinematicsParams(shownId, values);
    }
    if (panel != nullptr) removeChildComponent(panel.get());
    panel.reset();
    for (auto& s : params) removeChildComponent(s.get());
    params.clear();
    // With the id at 0, a second ClosePanel writes nothing.
    shownId = 0;
}

void Form_Settings_MotionKinematic::OnIntChanged(MyBaseComp* source, int id)
{
    if (source != &kinematics) return;
    // Closing first saves the old values under the old id, before OpenPanel overwrites `shownId`.
    ClosePanel();
    const KinematicsItem* item = KinematicsItem::FindById(id);
    if (item == nullptr)
    {
        settings->motionKinematicsId = 1;
        Relayout();
        return;
    }
    OpenPanel(item);
    settings->motionKinematicsId = item->id;
}

void Form_Settings_MotionKinematic::OnDoubleChanged(MyBaseComp* source, double)
{
    // Every edit goes into the dialog's list at once, so switching pages
    // keeps it even before the panel closes.
    for (auto& s : params)
        if (source == s.get())
        {
            // The dialog takes a whole list, so all rows are gathered in parameter order, not just
            // the edited one.
            std::vector<double> values;
            for (auto& p : params) values.push_back(p->GetValue());
            if (dialog != nullptr) dialog->SetKinematicsParams(shownId, values);
            return;
        }
}
