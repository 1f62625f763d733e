#include "tool/label_editor.h"

#include <QMimeData>
#include <QTextCursor>
#include <algorithm>

namespace tq780::tool {

LabelEditor::LabelEditor(QWidget* parent) : QTextEdit(parent) { setAcceptRichText(false); }

// An X11 clipboard that has just been emptied, or has no owner at all (a fresh session),
// gives the editor no data or data without text; the stock paste does not survive that.
bool LabelEditor::canInsertFromMimeData(const QMimeData* source) const {
  return source != nullptr && source->hasText();
}

void LabelEditor::insertFromMimeData(const QMimeData* source) {
  if (!canInsertFromMimeData(source)) return;
  const qsizetype kept = toPlainText().size() - textCursor().selectedText().size();
  const QString text = source->text().left(std::max<qsizetype>(kMostHeld - kept, 0));
  if (!text.isEmpty()) insertPlainText(text);
}

void LabelEditor::MarkBeyond(int kept) {
  QList<ExtraSelection> marks;
  if (kept < toPlainText().size()) {
    ExtraSelection beyond;
    beyond.cursor = QTextCursor(document());
    beyond.cursor.setPosition(kept);
    beyond.cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    beyond.format.setBackground(kBeyondColour);
    marks.append(beyond);
  }
  setExtraSelections(marks);
}

}  // namespace tq780::tool
