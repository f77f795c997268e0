#pragma once
// The parameter panel of a kinematics class: its description and one length
// field per parameter, or "No configuration needed". The panels of all
// classes share this one layout engine and differ only in their table
// entry, found by kinematics id. Values are millimetres inside and shown in
// the panel's unit (inches in unit mode 1; the unit rules are those of
// KinematicsBaseComp, which is how a kinematics object and the settings page
// see the panel). Message thread only.
#include "kinematics/KinematicsBaseComp.h"
#include "kinematics/KinematicsInstances.h"
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/MySlider.h"
#include "settings/widgets/MyTextBox.h"
#include <memory>
#include <vector>

class KinematicsPanel : public juce::Component, public KinematicsBaseComp
{
public:
    /// Whether kinematics `id` has a panel of its own.
    static bool Has(int id);
    /// The panel of kinematics `id`; null when it has none.
    static std::unique_ptr<KinematicsPanel> Create(int id);

    /// SetUnits (1: inches, else millimetres) takes effect at the next SetValues.
    /// Row k shows element k (0 when missing), in the panel's unit.
    void SetValues(const std::vector<double>& values) override;
    /// Element k becomes row k's value in millimetres (appended when missing;
    /// elements beyond the rows untouched). A row still showing the value it
    /// was given returns that value exactly, not its rounded inch display.
    void GetValues(std::vector<double>& values) const override;
    int GetRowCount() const { return (int) sliders.size(); }
    MySlider* GetSlider(int k) { return k >= 0 && k < GetRowCount() ? sliders[(size_t) k].get() : nullptr; }
    juce::String GetDescription() const { return description.getText(); }

    static constexpr int kWidth = 555;

private:
    struct Row
    {
        const char* label;
        const char* caption;
        double lo, hi, interval, initial;
    };
    struct Layout
    {
        int id;
        const char* description;  // null: no description box
        std::vector<Row> rows;
    };
    static const std::vector<Layout>& Layouts();
    explicit KinematicsPanel(const Layout& layout);
    double Scale() const { return ToDisplay(1.0); }

    std::vector<double> given;  // the values last shown, in millimetres
    MyTextBox description;
    MyLabel none;
    std::vector<std::unique_ptr<MyLabel>> labels;
    std::vector<std::unique_ptr<MySlider>> sliders;
};

/// The panels of the kinematics objects (KinematicsBase::GetComp): the same
/// table-driven panels the settings page shows.
class KinematicsPanels : public KinematicsPanelMaker
{
public:
    KinematicsBaseComp* Make(int id) override { return KinematicsPanel::Create(id).release(); }
};
