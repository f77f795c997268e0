#pragma once
// The state view: tabs "Speed" and "IO", then one tab for each user panel
// file of the profile ("State1.txt" .. "State5.txt") that holds at least one
// entry. The selected tab is kept in the settings (displayTabState); the user
// pages also keep their scroll positions. The tab owns its pages and their
// viewports. Message thread only.
#include "gui/panels/Comp_StateIO.h"
#include "gui/panels/Comp_StateParams.h"
#include "gui/panels/Comp_StateSpeed.h"
#include "gui/panels/Comp_TabViewport.h"
#include "gui/panels/Comp_ThemedTab.h"

class Comp_StateTab : public Comp_ThemedTab
{
public:
    /// Reads the panel files from `profileFolder`; an empty path reads none.
    explicit Comp_StateTab(const juce::File& profileFolder);
    ~Comp_StateTab() override;

    Comp_StateSpeed& GetSpeedPage() { return speed; }
    Comp_StateIO& GetIOPage() { return io; }
    /// Null outside 0..count-1.
    Comp_StateParams* GetUserPage(int index) const;
    int GetUserPageCount() const { return (int) userPages.size(); }
    /// The content height of the page at tab `index` (0 for none).
    int GetPageHeight(int index);

    void resized() override;
    void currentTabChanged(int index, const juce::String& name) override;

private:
    Comp_StateSpeed speed;
    Comp_StateIO io;
    Comp_TabViewport speedView { &speed, -1 }, ioView { &io, -1 };
    std::vector<std::unique_ptr<Comp_StateParams>> userPages;
    std::vector<std::unique_ptr<Comp_TabViewport>> userViews;
};
