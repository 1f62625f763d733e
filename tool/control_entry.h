// A function of the control's C interface, from the library the tool created its control
// from: the control's own functions outside its dispatch interface (the link's name, the
// hold of the keyboard).
#pragma once

namespace tq780::tool {

// The function `name` of the loaded control library, or null when no control is loaded or it
// lacks the function (another build's). Nothing is loaded here.
void* ControlEntry(const char* name);

// The same, as a function pointer of type F.
template <class F>
F ControlFunction(const char* name) {
  return reinterpret_cast<F>(ControlEntry(name));
}

}  // namespace tq780::tool
