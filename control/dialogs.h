// The control's two dialogs, shown modally on the host's thread. Both need a running
// QApplication; without one nothing is shown and the result is false.
#pragma once

namespace tq780::control {

// `parent` is a QWidget* of the host or null.
bool ShowAboutBox(void* parent);
bool ShowPropertyPage(void* parent);

}  // namespace tq780::control
