// Test stand-in for the window's dialogs: answers come from a script, and every dialog
// shown is recorded.
#pragma once

#include <QList>
#include <QStringList>

#include "tool/dialogs.h"

namespace tq780::tool {

class ScriptedDialogs : public Dialogs {
 public:
  struct Shown {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
  };

  QList<QMessageBox::StandardButton> answers;  // for Ask, in order; Ok when none is left
  QList<FileDialogResult> files;               // for OpenFile and SaveFile, in order
  QList<Shown> shown;                          // every message box
  QList<FileDialogSetup> file_dialogs;         // every file dialog

  QMessageBox::StandardButton Ask(QWidget*, const QString& title, const QString& text,
                                  QMessageBox::StandardButtons buttons,
                                  QMessageBox::Icon icon) override {
    shown.append({title, text, buttons, icon});
    return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
  }
  FileDialogResult OpenFile(QWidget*, const FileDialogSetup& setup) override { return File(setup); }
  FileDialogResult SaveFile(QWidget*, const FileDialogSetup& setup) override { return File(setup); }

  // A dialog answered with this path and its one filter.
  static FileDialogResult Chosen(const QString& path) {
    return {path, path.section(QLatin1Char('/'), -1), 1};
  }
  static FileDialogResult Cancelled() { return {}; }

 private:
  FileDialogResult File(const FileDialogSetup& setup) {
    file_dialogs.append(setup);
    return files.isEmpty() ? Cancelled() : files.takeFirst();
  }
};

}  // namespace tq780::tool
