// Applies the string table to a window: its caption, its font and every control's caption
// and tooltip.
#pragma once

class QWidget;

namespace tq780::tool {

// The caption id of a control is kept in this property; its tooltip, as designed, holds
// the number of its tooltip text.
inline constexpr char kCaptionIdProperty[] = "captionId";

// What cannot be applied (a number no table holds, a control without a caption) keeps its
// design value; nothing is reported.
void LocalizeForm(QWidget* window);

}  // namespace tq780::tool
