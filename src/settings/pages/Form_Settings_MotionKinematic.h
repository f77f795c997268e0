#pragma once
// Settings page "203 Motion:Kinematic": chooses the machine's kinematics from
// the registry and edits the chosen kinematics' parameters in its own panel
// (KinematicsPanel), or, for a kinematics without one, one numeric row per
// parameter the registry names. The values live in the dialog's
// per-kinematics lists; they reach the running kinematics only when the
// dialog is confirmed (Form_Settings::ApplyKinematicsParams), never by
// leaving this page, so a cancelled dialog changes nothing and the motion
// threads never see values change under them outside that step.
// Message thread only.
#include "settings/Form_SettingsBase.h"
#include "settings/widgets/MyComboBox.h"
#include "settings/widgets/MySeparatorH.h"
#include "settings/pages/KinematicsPanel.h"
#include "settings/widgets/MySlider.h"
#include <memory>
#include <vector>

class KinematicsItem;

class Form_Settings_MotionKinematic : public Form_SettingsBase, public MyBaseComp::Listener
{
public:
    explicit Form_Settings_MotionKinematic(Form_Settings* dialog);
    ~Form_Settings_MotionKinematic() override;

    void OnIntChanged(MyBaseComp* source, int id) override;
    void OnDoubleChanged(MyBaseComp* source, double value) override;

    /// The id of the kinematics whose parameters are shown; 0 when none.
    int GetShownId() const { return shownId; }

    MyComboBox kinematics;
    MySeparatorH rule;
    std::vector<std::unique_ptr<MySlider>> params;
    /// The shown kinematics' own panel; null when it has none (then `params`).
    std::unique_ptr<KinematicsPanel> panel;

private:
    void OpenPanel(const KinematicsItem* item);
    void ClosePanel();
    int shownId = 0;
};
