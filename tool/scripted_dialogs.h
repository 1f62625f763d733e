// Test stand-in for the window's dialogs: answers come from a script, and every dialog
// shown is recorded.
#pragma once

#include <QList>
#include <QPrinter>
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
  int print_previews = 0;                      // every print preview
  QString print_to;  // a PDF file that each preview is printed to, never a real printer

  QMessageBox::StandardButton Ask(QWidget*, const QString& title, const QString& text,
                                  QMessageBox::StandardButtons buttons,
                                  QMessageBox::Icon icon) override {
    shown.append({title, text, buttons, icon});
    return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
  }
  FileDialogResult OpenFile(QWidget*, const FileDialogSetup& setup) override { return File(setup); }
  FileDialogResult SaveFile(QWidget*, const FileDialogSetup& setup) override { return File(setup); }
  void PrintPreview(QWidget*, QPrinter* printer,
                    const std::function<void(QPrinter*)>& paint) override {
    ++print_previews;
    if (print_to.isEmpty()) return;
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(print_to);
    paint(printer);
  }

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
