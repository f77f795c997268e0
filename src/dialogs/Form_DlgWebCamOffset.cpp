/*
 * Builds two groups of X, Y and Z sliders filled from the stored camera offsets, and on OK copies
 * the six values back into the settings record before handing the settings out.
 */
#include "dialogs/Form_DlgWebCamOffset.h"
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/MySlider.h"
#include "command/settings/SettingsHandOut.h"
#include "core/SettingsData.h"

Form_DlgWebCamOffset::Form_DlgWebCamOffset()
    : DialogFrame("Camera Offset", Tr("DlgCameraOffset/Camera Offset"), 260, 80)
{
    static const char* const points[2] = {"DlgCameraOffset/Point 1", "DlgCameraOffset/Point 2"};
    static const char* const captions[3] = {"X:", "Y:", "Z:"};
    const double* stored[2] = {SettingsDataInstance.cameraOffset1, SettingsDataInstance.cameraOffset2};
    for (int p = 0; p < 2; ++p)
    {
        auto* label = Own(new MyLabel());
        label->SetText(Tr(points[p]) + ":");
        label->preferredWidth = 180;
        AddRow(*label, *label);
        for (int a = 0; a < 3; ++a)
        {
            MySlider* s = AddSlider(captions[a], {}, -100000, 100000, 0.0001, 1, 100);
            s->SetValue(stored[p][a]);
            // Axis a of point p sits at index p * 3 + a, so Y of the second point is sliders[4];
            // Accept and GetSlider count on this layout.
            sliders[p * 3 + a] = s;
        }
    }
    AddButtonRow(80, 160, false);
}

juce::String Form_DlgWebCamOffset::Accept()
{
    for (int a = 0; a < 3; ++a)
    {
        SettingsDataInstance.cameraOffset1[a] = sliders[a]->GetValue();
        SettingsDataInstance.cameraOffset2[a] = sliders[3 + a]->GetValue();
    }
    SettingsHandOut::HandOut();
    return {};
}
