#include "tool/label_editor.h"

#include <QMimeData>

namespace tq780::tool {

LabelEditor::LabelEditor(QWidget* parent) : QTextEdit(parent) { setAcceptRichText(false); }

// An X11 clipboard that has just been emptied, or has no owner at all (a fresh session),
// gives the editor no data or data without text; the stock paste does not survive that.
bool LabelEditor::canInsertFromMimeData(const QMimeData* source) const {
  return source != nullptr && source->hasText();
}

void LabelEditor::insertFromMimeData(const QMimeData* source) {
  if (!canInsertFromMimeData(source)) return;
  const QString text = source->text();
  if (!text.isEmpty()) insertPlainText(text);
}

}  // namespace tq780::tool
