// The message boxes and file dialogs of the window, behind an interface so that tests can
// answer them without blocking on a modal dialog.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace tq780::tool {

struct FileDialogSetup {
  QString filter;     // "Key Data (*.bin)"
  QString folder;     // initial folder
  QString file_name;  // initial file name
};

struct FileDialogResult {
  QString path;          // empty when nothing was chosen
  QString file_title;    // the file name without its folder
  int filter_index = 0;  // 0 when the dialog gave none (cancelled)
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  virtual QMessageBox::StandardButton Ask(QWidget* parent, const QString& title,
                                          const QString& text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::Icon icon) = 0;
  virtual FileDialogResult OpenFile(QWidget* parent, const FileDialogSetup& setup) = 0;
  virtual FileDialogResult SaveFile(QWidget* parent, const FileDialogSetup& setup) = 0;
  // A preview of what `paint` draws on `printer`, and from it the print dialog: a printer
  // or a PDF file.
  virtual void PrintPreview(QWidget* parent, QPrinter* printer,
                            const std::function<void(QPrinter*)>& paint) = 0;
};

// Where the key table dialogs open: the tool's own folder when it can be written, as a tool
// kept in a folder of its own has it; else (installed in a system folder) the user's documents
// folder, or the home folder when there is none.
QString KeyFileFolder(const QString& programFolder);

// The real, modal dialogs of Qt.
class QtDialogs : public Dialogs {
 public:
  QMessageBox::StandardButton Ask(QWidget* parent, const QString& title, const QString& text,
                                  QMessageBox::StandardButtons buttons,
                                  QMessageBox::Icon icon) override;
  FileDialogResult OpenFile(QWidget* parent, const FileDialogSetup& setup) override;
  FileDialogResult SaveFile(QWidget* parent, const FileDialogSetup& setup) override;
  void PrintPreview(QWidget* parent, QPrinter* printer,
                    const std::function<void(QPrinter*)>& paint) override;
};

}  // namespace tq780::tool
