// The monitor of a key's codes: read-only text that shows, when Tab brings the focus to it,
// that it has the focus (its arrows and Page keys then scroll it).
#pragma once

#include <QPlainTextEdit>

namespace tq780::tool {

class CodeMonitor : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit CodeMonitor(QWidget* parent = nullptr);

  // Scrolled back to its first code, as a key's codes are read from the start.
  void ShowFromStart();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tq780::tool
