#include "tool/label_editor.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QUrl>
#include <algorithm>

namespace tq780::tool {

QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  return urls.front().toLocalFile();
}

LabelEditor::LabelEditor(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  // Undo and redo are the window's, for the whole key table; an undo of the editor's own
  // would take typing back behind the table's back.
  setUndoRedoEnabled(false);
}

bool LabelEditor::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Left to the window's shortcuts, which the editor would otherwise keep for itself.
    if ((key->key() == Qt::Key_Z &&
         (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) ||
        (key->key() == Qt::Key_Y && mods == Qt::ControlModifier)) {
      return QWidget::event(event);
    }
  }
  return QTextEdit::event(event);
}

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

// A file is never a label: the stock editor would insert its URL as text.
void LabelEditor::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedFile(event->mimeData()).isEmpty()) {
    QTextEdit::dragEnterEvent(event);
  } else {
    event->acceptProposedAction();
  }
}

void LabelEditor::dragMoveEvent(QDragMoveEvent* event) {
  if (DroppedFile(event->mimeData()).isEmpty()) {
    QTextEdit::dragMoveEvent(event);
  } else {
    event->acceptProposedAction();
  }
}

void LabelEditor::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (path.isEmpty()) {
    QTextEdit::dropEvent(event);
    return;
  }
  event->acceptProposedAction();
  emit fileDropped(path);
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
