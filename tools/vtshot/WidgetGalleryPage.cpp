/*
 * Fills a settings page with sample widgets, each given a caption or text and, where it has one, a
 * starting value. The constructor does all the work in three steps: set up the widgets, add them
 * to the page, then connect the page as listener.
 */
#include "WidgetGalleryPage.h"

WidgetGalleryPage::WidgetGalleryPage(Form_Settings* dialog) : Form_SettingsBase(dialog, "Widget gallery")
{
    info.SetText("One of every widget of the form family, as a settings page lays them out.");
    heading.SetText("Values");
    name.SetCaption("Name:");
    name.SetText("Mill 1");
    units.SetCaption("Units:");
    units.addItem("mm", 1);
    units.addItem("in", 2);
    // Selects by id, not by position: 1 is the id given to "mm" above.
    units.SetSelectedId(1);
    mode.SetCaption("Mode:");
    mode.AddButton("Off", false, true, 80);
    mode.AddButton("Auto", true, true, 80);
    mode.AddButton("On", false, true, 80);
    speed.SetCaption("Speed:");
    speed.SetUnit(UnitText() + "/s");
    speed.preferredWidth = 150;
    speed.SetRange(0, 1000, 0.001, 0, 0, 10);
    speed.SetValue(125.5);
    count.SetCaption("Count:");
    count.preferredWidth = 100;
    count.SetIndent(30);
    count.SetRange(0, 100, 1, 0, 0, 5);
    count.SetValue(12);
    ip.SetCaption("IP address:");
    ip.SetAddress(0x0a01a8c0u);
    mac.SetCaption("MAC address:");
    mac.SetAddress(0x0000563412ef0aull);
    colour.SetCaption("Colour:");
    colour.preferredWidth = 190;
    colour.SetColour(0xff136c74u);
    notes.SetCaption("Notes:");
    notes.SetText("first line\nsecond line");
    apply.SetCaption("Action:");
    apply.SetButtonText("Apply");
    // The widgets are members of the page, so adding them here passes on no ownership.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &info, &heading, &name, &units, &mode, &speed, &count, &rule, &ip, &mac, &colour, &notes, &apply })
        addAndMakeVisible(c);
    // Done last, so that setting the values above cannot call back into the page through this
    // listener. info, heading and rule get none.
    for (MyBaseComp* w : std::initializer_list<MyBaseComp*> { &name, &units, &mode, &speed, &count, &ip, &mac,
                                                               &colour, &notes, &apply })
        w->SetListener(this);
}
