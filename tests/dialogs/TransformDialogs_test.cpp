// The five transformation dialogs against the global interpreter's
// transformation: what OK composes, what Cancel and a refusal leave alone.
#include "DialogTestSupport.h"
#include "dialogs/Form_DlgMirror.h"
#include "dialogs/Form_DlgRotate.h"
#include "dialogs/Form_DlgScale.h"
#include "dialogs/Form_DlgShift.h"
#include "dialogs/Form_DlgTrans.h"
#include "interpreter/geometry/ProgramTransform.h"
#include "settings/widgets/MyComboBox.h"
#include "settings/widgets/MyRadioButton.h"
#include <functional>

using DialogTest::Map;
using DialogTest::UserSets;

namespace
{
struct TransformDialogs : DialogTest::GlobalInterpreter
{
    // Hands the click straight to the dialog's listener method, so no window or message loop is
    // needed; whether the dialog would close is read from GetCloseResult.
    void Accept(DialogFrame& d) { d.buttonClicked(&d.GetAcceptButton()); }
    void Cancel(DialogFrame& d) { d.buttonClicked(&d.GetCancelButton()); }
};

// One dialog with its entries made, a program point and the place where that point must land. The
// dialog comes from a function so that it is constructed only after the transformation has been
// reset.
struct MatrixCase
{
    const char* name;
    std::function<std::unique_ptr<DialogFrame>()> build;
    double x, y;           // a program point
    double ex, ey;         // where the machine goes
};
}

TEST_F(TransformDialogs, EachDialogComposesItsOperationOnOk)
{
    const MatrixCase cases[] = {
        {"affine", [] {
             auto d = std::make_unique<Form_DlgTrans>();
             // Two rows of factor, factor and offset. The point (2, 3) gives x = 0*2 - 1*3 + 5 = 2
             // and y = 1*2 + 0*3 - 2 = 0.
             const double v[6] = {0, -1, 5, 1, 0, -2};
             for (int i = 0; i < 6; ++i) UserSets(d->GetSlider(i), v[i]);
             return std::unique_ptr<DialogFrame>(std::move(d)); },
         2, 3, 2, 0},
        {"shift", [] {
             auto d = std::make_unique<Form_DlgShift>();
             // The point (1, 1) moves to 1 + 10 = 11 and 1 - 4.5 = -3.5.
             UserSets(d->GetSlider(0), 10);
             UserSets(d->GetSlider(1), -4.5);
             return std::unique_ptr<DialogFrame>(std::move(d)); },
         1, 1, 11, -3.5},
        {"scale", [] {
             auto d = std::make_unique<Form_DlgScale>();
             // The two factors act separately: 3 * 2 = 6 and 4 * 0.5 = 2.
             UserSets(d->GetSlider(0), 2);
             UserSets(d->GetSlider(1), 0.5);
             return std::unique_ptr<DialogFrame>(std::move(d)); },
         3, 4, 6, 2},
        // 90 entered turns the program counter-clockwise about the origin.
        {"rotate", [] {
             auto d = std::make_unique<Form_DlgRotate>();
             UserSets(d->GetSlider(), 90);
             return std::unique_ptr<DialogFrame>(std::move(d)); },
         1, 0, 0, 1},
        {"mirror", [] {
             auto d = std::make_unique<Form_DlgMirror>();
             // The first box negates X and leaves Y, so (3, 4) becomes (-3, 4).
             d->GetBox(0).GetButton(0)->setToggleState(true, juce::sendNotificationSync);
             return std::unique_ptr<DialogFrame>(std::move(d)); },
         3, 4, -3, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // OK composes onto the transformation in force, so without the reset each case would start
        // from the result of the one before.
        Transform().Reset();
        auto dialog = c.build();
        EXPECT_FALSE(Transform().IsNonIdentity()) << "nothing may change before OK";
        Accept(*dialog);
        EXPECT_TRUE(dialog->GetLastMessage().isEmpty()) << dialog->GetLastMessage();
        EXPECT_EQ(dialog->GetCloseResult(), DialogFrame::resultAccepted);
        const auto p = Map(Transform(), c.x, c.y);
        // A small tolerance is needed because the cosine of 90 degrees, computed from a rounded
        // pi, is not exactly zero.
        EXPECT_NEAR(p.first, c.ex, 1e-9);
        EXPECT_NEAR(p.second, c.ey, 1e-9);
    }
}

TEST_F(TransformDialogs, CancelAfterEditsChangesNothing)
{
    // Starts from a shift rather than the identity, so a Cancel that wrongly reset the matrix
    // would show as well.
    ASSERT_TRUE(Transform().Shift(1, 2, 0));
    const Matrix4 before = Transform().GetMatrix();
    Form_DlgTrans trans;
    // Reset changes only the entries of the form; the matrix stays as it is because OK never
    // follows.
    trans.buttonClicked(&trans.GetResetButton());
    Cancel(trans);
    Form_DlgShift shift;
    UserSets(shift.GetSlider(0), 50);
    Cancel(shift);
    Form_DlgMirror mirror;
    mirror.GetBox(1).GetButton(0)->setToggleState(true, juce::sendNotificationSync);
    Cancel(mirror);
    EXPECT_EQ(mirror.GetCloseResult(), DialogFrame::resultCancelled);
    // Compared exactly: the matrix has to be untouched, not undone by an inverse step that could
    // leave rounding errors.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Transform().GetMatrix().m[i], before.m[i]);
}

TEST_F(TransformDialogs, ASingularMatrixIsRefusedWithAMessageAndTheDialogStaysOpen)
{
    ASSERT_TRUE(Transform().Shift(1, 2, 0));
    const Matrix4 before = Transform().GetMatrix();
    Form_DlgTrans trans;
    // Rows (1, 2) and (2, 4) are parallel: no inverse exists.
    const double v[6] = {1, 2, 0, 2, 4, 0};
    // The determinant is 1*4 - 2*2 = 0, so OK has nothing it can invert.
    for (int i = 0; i < 6; ++i) UserSets(trans.GetSlider(i), v[i]);
    Accept(trans);
    EXPECT_FALSE(trans.GetLastMessage().isEmpty());
    // A close result of 0 means that the dialog has not asked to close.
    EXPECT_EQ(trans.GetCloseResult(), 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Transform().GetMatrix().m[i], before.m[i]);
}

TEST_F(TransformDialogs, OpensOnTheCurrentMatrixAndCopiesItAsAG10Line)
{
    Form_DlgTrans identity;
    // D, E and F hold the first row and I, J and K the second, each with its offset last and four
    // decimals.
    EXPECT_EQ(identity.GetCopyText(), "G10 L3 D1.0000 E0.0000 F0.0000 I0.0000 J1.0000 K0.0000");
    // Values chosen for the rounding of the copied text: -0.00004 becomes -0.0000 and keeps its
    // sign, and 12.34567 becomes 12.3457. The slider itself keeps the full value.
    ASSERT_TRUE(Transform().SetAffine(2, 0, -0.00004, 0, 1, 12.34567));
    Form_DlgTrans current;
    EXPECT_EQ(current.GetSlider(0).GetValue(), 2.0);
    EXPECT_EQ(current.GetCopyText(), "G10 L3 D2.0000 E0.0000 F-0.0000 I0.0000 J1.0000 K12.3457");
}

TEST_F(TransformDialogs, EnableActsAtOnceAndTwiceReturnsToTheStart)
{
    Form_DlgTrans trans;
    // The starting state is read, not assumed, so the test holds whether the transformation starts
    // enabled or disabled.
    const int first = interp->state.modal.transformEnabled;
    const juce::String caption = trans.GetEnableButton().getButtonText();
    trans.buttonClicked(&trans.GetEnableButton());
    EXPECT_NE(interp->state.modal.transformEnabled, first);
    EXPECT_NE(trans.GetEnableButton().getButtonText(), caption);
    trans.buttonClicked(&trans.GetEnableButton());
    EXPECT_EQ(interp->state.modal.transformEnabled, first);
    EXPECT_EQ(trans.GetEnableButton().getButtonText(), caption);
    EXPECT_EQ(trans.GetCloseResult(), 0);
}

TEST_F(TransformDialogs, InchModeShowsInchesAndShiftsInMillimetres)
{
    // Set before the form is built, so that its sliders come up in inches.
    SettingsDataInstance.units = 1;
    Form_DlgShift shift;
    EXPECT_EQ(shift.GetSlider(0).GetUnitLabel()->getText(), "in");
    UserSets(shift.GetSlider(0), 1);
    Accept(shift);
    // The matrix stays in millimetres, so an entry of 1 inch moves the origin by 25.4.
    EXPECT_NEAR(Map(Transform(), 0, 0).first, 25.4, 1e-12);
}

TEST_F(TransformDialogs, CopyFromZeroThenAHandEditDeselectsAndKeepsTheValue)
{
    Form_DlgShift shift;
    // Gives Y a value first, so that copying zero has something to clear.
    UserSets(shift.GetSlider(1), 7);
    shift.GetCopyFrom().setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(shift.GetSlider(1).GetValue(), 0.0);
    EXPECT_EQ(shift.GetCopyFrom().getSelectedId(), 1);
    UserSets(shift.GetSlider(0), 3);
    // In a JUCE combo box the id 0 means that nothing is selected. The edit of X drops the choice,
    // as the entries no longer match it.
    EXPECT_EQ(shift.GetCopyFrom().getSelectedId(), 0);
    EXPECT_EQ(shift.GetShift(0), 3.0);
    // Without a previewed program the extents are unknown: nothing changes.
    EXPECT_FALSE(shift.CopyFrom(2));
    EXPECT_EQ(shift.GetShift(0), 3.0);
}

TEST_F(TransformDialogs, ApplyOptionKeepsTheWindowOpenAndComposesEachPress)
{
    // The option is read when the form is built, which is why it is set first; it changes both
    // captions.
    SettingsDataInstance.displayDialogOptionApply = 1;
    Form_DlgShift shift;
    EXPECT_EQ(shift.GetAcceptButton().getButtonText(), "Apply");
    EXPECT_EQ(shift.GetCancelButton().getButtonText(), "Close");
    UserSets(shift.GetSlider(0), 10);
    Accept(shift);
    // The second press composes the same entry once more, 10 + 10 = 20, without the dialog closing
    // in between.
    Accept(shift);
    EXPECT_EQ(shift.GetCloseResult(), 0);
    EXPECT_NEAR(Map(Transform(), 0, 0).first, 20.0, 1e-12);
}
