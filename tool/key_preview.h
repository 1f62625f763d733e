// Key preview for one window: every character typed while any control of the window has
// the focus is reported before that control sees it. Nothing is swallowed.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace tq780::tool {

class KeyPreview : public QObject {
  Q_OBJECT

 public:
  // Watches the application's key events for `window`; lives as long as the window.
  explicit KeyPreview(QWidget* window);

 signals:
  // The text of one key press (its character); empty texts are not reported.
  void characterTyped(const QString& character);
  // A key let go while any control of the window has the focus; a held key's repeats are
  // not let go.
  void keyReleased();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
};

}  // namespace tq780::tool
