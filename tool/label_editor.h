// The label editor of the key grid: plain text, and a paste that takes the clipboard's text
// only, or nothing when the clipboard holds none, and no more of it than a label can use.
#pragma once

#include <QColor>
#include <QTextEdit>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace tq780::tool {

// The local file of a drop that carries exactly one; empty for anything else.
QString DroppedFile(const QMimeData* data);

class LabelEditor : public QTextEdit {
  Q_OBJECT

 public:
  explicit LabelEditor(QWidget* parent = nullptr);

  // What the editor holds at most after a paste: many times what a key table keeps of a
  // label, so that nothing the operator means is lost, and little enough to stay quick.
  static constexpr int kMostHeld = 256;

  // Marks the text after the first `kept` characters: a save does not keep it.
  void MarkBeyond(int kept);
  static inline const QColor kBeyondColour{255, 176, 176};

 signals:
  // A local file was dropped on the editor: it is for the window to open, not a label.
  void fileDropped(const QString& path);

 protected:
  bool event(QEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

}  // namespace tq780::tool
