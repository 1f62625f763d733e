#include "tool/dialogs.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QToolBar>

namespace tq780::tool {

namespace {

FileDialogResult Run(QWidget* parent, const FileDialogSetup& setup, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  dialog.setNameFilter(setup.filter);
  dialog.setDefaultSuffix(QStringLiteral("bin"));
  dialog.setDirectory(setup.folder);
  if (!setup.file_name.isEmpty()) dialog.selectFile(setup.file_name);
  FileDialogResult result;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return result;
  result.path = dialog.selectedFiles().first();
  result.file_title = QFileInfo(result.path).fileName();
  result.filter_index = 1;  // the one filter there is
  return result;
}

}  // namespace

QString KeyFileFolder(const QString& programFolder) {
  const QFileInfo program(programFolder);
  if (program.isDir() && program.isWritable()) return programFolder;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

QMessageBox::StandardButton QtDialogs::Ask(QWidget* parent, const QString& title,
                                           const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::Icon icon) {
  QMessageBox box(icon, title, text, buttons, parent);
  // What went wrong can be copied into a report: a file's path, the key that failed.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

FileDialogResult QtDialogs::OpenFile(QWidget* parent, const FileDialogSetup& setup) {
  return Run(parent, setup, QFileDialog::AcceptOpen);
}

FileDialogResult QtDialogs::SaveFile(QWidget* parent, const FileDialogSetup& setup) {
  return Run(parent, setup, QFileDialog::AcceptSave);
}

void QtDialogs::PrintPreview(QWidget* parent, QPrinter* printer,
                             const std::function<void(QPrinter*)>& paint) {
  // Its Print button opens the print dialog on the same printer.
  QPrintPreviewDialog dialog(printer, parent);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
  // Ctrl+P again prints, as Ctrl+P brought the preview up.
  const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
  for (QAction* action : dialog.findChildren<QAction*>()) {
    if (action->text() == print) action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  }
  // Large enough for the whole tool bar, Print at its end, where the screen allows.
  QSize size(960, 720);
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  }
  dialog.resize(size);
  // Where the screen is too small for the whole bar (1024 x 768 at 144 dpi), the bar folds its
  // last buttons away: Print then comes first, so that it can always be pressed.
  for (QToolBar* bar : dialog.findChildren<QToolBar*>()) {
    if (bar->sizeHint().width() <= size.width()) continue;
    for (QAction* action : bar->actions()) {
      if (action->text() != print) continue;
      bar->removeAction(action);
      bar->insertAction(bar->actions().value(0), action);
      break;
    }
  }
  dialog.exec();
}

}  // namespace tq780::tool
