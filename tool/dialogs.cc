#include "tool/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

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
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

FileDialogResult QtDialogs::OpenFile(QWidget* parent, const FileDialogSetup& setup) {
  return Run(parent, setup, QFileDialog::AcceptOpen);
}

FileDialogResult QtDialogs::SaveFile(QWidget* parent, const FileDialogSetup& setup) {
  return Run(parent, setup, QFileDialog::AcceptSave);
}

}  // namespace tq780::tool
