// The label editor of the key grid: plain text, and a paste that takes the clipboard's text
// only, or nothing when the clipboard holds none.
#pragma once

#include <QTextEdit>

class QMimeData;

namespace tq780::tool {

class LabelEditor : public QTextEdit {
  Q_OBJECT

 public:
  explicit LabelEditor(QWidget* parent = nullptr);

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace tq780::tool
