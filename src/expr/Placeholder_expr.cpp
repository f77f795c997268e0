// placeholder until the subsystem lands
namespace vt_placeholder_expr {}
