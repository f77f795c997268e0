// The geometry page with its presets and the colour page.
#include "PageTestSupport.h"
#include "settings/pages/Form_Settings_02UserInterfaceGeometry.h"
#include "settings/widgets/MyColorPicker.h"
#include <cmath>

using namespace page_test;

namespace
{
const char* const kGeometry = "022 User interface: Geometry";
using Geometry = Form_Settings_02UserInterfaceGeometry;
}

// Applies the presets one after another to the same copy, so each must also overwrite what the one
// before it set. A manual change afterwards drops the preset choice back to none, which is id 0.
TEST(GeometryPage, PresetsWriteTheirColumnAndShowIt)
{
    SettingsData copy = Defaults(1);
    PageHost host(copy, kGeometry);
    auto* page = dynamic_cast<Geometry*>(host.Page());
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(0, page->preset->getSelectedId());

    Pick(*page->preset, 3);  // Lathe
    EXPECT_EQ(M_PI / 2, copy.displayCameraRotationX);
    EXPECT_EQ(M_PI, copy.displayCameraRotationY);
    // Angles are stored in radians but shown and typed in degrees, so a stored pi reads 180.
    EXPECT_EQ(juce::String("180"), page->rotate->rotation[1].GetTextBox()->getText());
    EXPECT_EQ(M_PI / 2, copy.displayAxisOrientation[1]);
    EXPECT_EQ(0, copy.displayAxisEnabled[1]);
    // Typing 45 stores pi / 4 for this one rotation. The Y rotation of the Lathe preset stays,
    // though the view no longer counts as that preset.
    Type(page->rotate->rotation[2], "45");
    EXPECT_EQ(0, page->preset->getSelectedId());
    EXPECT_NEAR(M_PI / 4, copy.displayCameraRotationZ, 1e-12);
    EXPECT_EQ(M_PI, copy.displayCameraRotationY);

    Pick(*page->preset, 4);  // Foam Cutter
    // Foam Cutter links the axes and changes entries beyond the first three, which Normal must put
    // back below.
    EXPECT_EQ(1, copy.displayAxisLink);
    EXPECT_EQ(-300, copy.displayAxisOrigin[8]);
    EXPECT_EQ(M_PI, copy.displayAxisOrientation[7]);
    EXPECT_EQ(juce::String("300"), page->origin[0]->item[2].GetTextBox()->getText());  // never converted
    Pick(*page->preset, 1);  // Normal
    // A preset that wrote only its non-zero values would leave the link, the offset of -300 and
    // the rotated axis 7 of Foam Cutter behind.
    EXPECT_EQ(0, copy.displayAxisLink);
    EXPECT_EQ(0, copy.displayAxisOrigin[8]);
    EXPECT_EQ(0, copy.displayAxisOrientation[7]);
    EXPECT_EQ(1, copy.displayAxisEnabled[2]);
    EXPECT_EQ(0, copy.displayAxisEnabled[6]);

    Pick(*page->preset, 2);  // Mirror
    // Mirroring is stored as a scale of -1 and shown as a pressed button. Releasing the X button
    // gives 1 and leaves the Y scale at -1.
    EXPECT_EQ(-1, copy.displayCameraScaleX);
    EXPECT_TRUE(page->rotate->mirror[0].GetButtonState(0));
    Click(page->rotate->mirror[0], 0);
    EXPECT_EQ(1, copy.displayCameraScaleX);
    EXPECT_EQ(-1, copy.displayCameraScaleY);
    EXPECT_EQ(0, page->preset->getSelectedId());
}

TEST(GeometryPage, StoredRadiansShownAndKeptUnlessChanged)
{
    SettingsData copy = Defaults(0);
    // 4 rad is 229.18 degrees, so the box can only show a rounded value.
    copy.displayCameraRotationX = 4;  // about 229 degrees
    copy.displayAxisOrientation[4] = 0.5;
    PageHost host(copy, kGeometry);
    auto* page = dynamic_cast<Geometry*>(host.Page());
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(juce::String("229"), page->rotate->rotation[0].GetTextBox()->getText());
    Type(page->rotate->rotation[0], "230");
    Type(page->rotate->rotation[0], "229");
    // Going to 230 and back to 229 must return the original 4.0 exactly. Converting the shown 229
    // would give about 3.9968 and slowly shift a stored angle.
    EXPECT_EQ(4.0, copy.displayCameraRotationX);
    Type(page->orientation[1]->item[1], "-90");
    // Rows hold three items, so the flat index is row * 3 + item: row 1, item 1 is entry 4. In the
    // same way, button 1 of row 2 below is entry 7.
    EXPECT_EQ(-M_PI / 2, copy.displayAxisOrientation[4]);
    Click(*page->axes[2], 1);  // "V"
    EXPECT_EQ(1, copy.displayAxisEnabled[7]);
    Click(*page->link, 0);
    EXPECT_EQ(1, copy.displayAxisLink);
}

TEST(ColorsPage, ColourSetPickersAndSliders)
{
    SettingsData copy = Defaults(0);
    // No set has this number, so the box shows no choice. Item ids are one above the stored
    // number: picking 4 stores 3.
    copy.displayColorSet = 7;
    PageHost host(copy, "023 User interface: Colors");
    auto* set = Find<MyComboBox>(host.Page(), "Color set:");
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(0, set->getSelectedId());
    Pick(*set, 4);
    EXPECT_EQ(3, copy.displayColorSet);

    // Pairs a picker's caption with the field it edits, so that a picker wired to the wrong colour
    // fails under its own name.
    const std::pair<const char*, std::function<uint32_t(const SettingsData&)>> pickers[] = {
        { "Custom Color:", [](auto& d) { return d.displayColorCustom; } },
        { "Background:", [](auto& d) { return d.color3DBack; } },
        { "Extents Feed:", [](auto& d) { return d.color3DExtentsFeed; } },
        { "History:", [](auto& d) { return d.color3DToolpathHistory; } },
        { "Wire Skin:", [](auto& d) { return d.color3DWireSkin; } },
        { "IJKR Word:", [](auto& d) { return d.colorGCodeIJKRWord; } },
        { "Other:", [](auto& d) { return d.colorGCodeOther; } },
    };
    for (const auto& p : pickers)
    {
        auto* picker = Find<MyColorPicker>(host.Page(), p.first);
        ASSERT_NE(nullptr, picker) << p.first;
        EXPECT_EQ(p.second(copy), picker->GetColour()) << p.first;
        // The top bit is set, so the value is negative as an int. It must still reach the unsigned
        // field unchanged, including its alpha part.
        picker->GetListener()->OnIntChanged(picker, (int) 0x80123456u);  // as a pick reports it
        EXPECT_EQ(0x80123456u, p.second(copy)) << p.first;
    }
    // Neither value is a length: the alpha row runs with inches set and still stores 0.5 as typed.
    const SliderCase sliders[] = {
        { "023 User interface: Colors", "Alpha:", 1, 0, 1, 0.3, "", "0.5", [](auto& d) { return d.color3DAlpha; }, 0.5 },
        { "023 User interface: Colors", "Thickness:", 0, 1, 5, 1, "", "3", [](auto& d) { return d.color3DThickness; },
          3 },
    };
    for (const auto& c : sliders) CheckSlider(c);
}
