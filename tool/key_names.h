// The names the label editor enters for keys while capture is on.
#pragma once

#include <QString>

namespace tq780::tool {

// The name of a key by its Windows virtual-key code ("F5", "Enter", "Page Up", ...), or an
// empty text for a key that has none.
QString KeyName(int virtual_key);

}  // namespace tq780::tool
