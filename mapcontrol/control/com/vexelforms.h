#pragma once
// The forms the control's map objects open: the search, locate and routing forms join the map
// object's service table when the first control is made (once per process).
namespace vexel {

void installForms();

}  // namespace vexel
