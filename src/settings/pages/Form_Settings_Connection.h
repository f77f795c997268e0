#pragma once
// Settings page "01 Connection": which transports are searched for
// controllers, the network adapter, the primary controller and the live
// list of controllers found. A single click shows what is known of an entry;
// a double click makes it the primary controller in the copy (it is opened
// only when the dialog's changes are applied). Message thread only.
#include "settings/Form_SettingsBase.h"
#include "settings/SettingsInstances.h"
#include "settings/widgets/MyControllerScan.h"
#include "settings/widgets/MyIPComponent.h"
#include "settings/widgets/MyMACComponent.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySeparatorH.h"
#include "settings/widgets/MyTextEditor.h"

class Form_Settings_Connection : public Form_SettingsBase,
                                 public MyBaseComp::Listener,
                                 public MyControllerScan::Listener
{
public:
    explicit Form_Settings_Connection(Form_Settings* dialog);
    ~Form_Settings_Connection() override;

    void OnIntChanged(MyBaseComp* source, int value) override;
    void OnRadioChanged(MyBaseComp* source, int index, bool state, int count) override;
    void OnControllerSelected(MyBaseComp* source, const DiscoveredController* entry) override;
    void OnControllerChosen(MyBaseComp* source, const DiscoveredController* entry) override;

    /// Connection types of list entries.
    enum : int { kSimulation = 0, kUsb = 1, kPoKeysUsb = 17, kNetwork = 4097, kPoKeysNetwork = 4113 };

    MyRadioButton usb, network;
    MyIPComponent adapter;
    MySeparatorH rule1;
    MyTextEditor primary;
    MySeparatorH rule2;
    MyControllerScan scan;
    MyTextEditor info, path;
    MyIPComponent ip, mask;
    MyMACComponent mac;
    MyRadioButton dhcp;

private:
    void RestartSearch();
    void ShowPrimary();
    void HideNetworkRows();
};
