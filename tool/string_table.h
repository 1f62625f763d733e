// The tool's texts by number, in the table of the user interface language.
#pragma once

#include <QString>

#include "tool/ui_language.h"

namespace tq780::tool {

// Makes the table of the language the current one. A number that table lacks is taken
// from the English table (the Simplified Chinese table has no window font, 20 and 21).
void InstallStringTable(UiLanguage language);

// The text of a number, or a null string when no table holds it.
QString ResText(int id);

}  // namespace tq780::tool
