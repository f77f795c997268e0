// placeholder until the first dialog lands
namespace vt_placeholder_dialogs {}
