// tq780pro: the programming tool's window on the keyboard control.
#include <QApplication>

#include "tool/code_page.h"
#include "tool/dialogs.h"
#include "tool/frm_prog.h"
#include "tool/program_start.h"
#include "tool/string_table.h"
#include "tool/ui_language.h"

int main(int argc, char** argv) {
  using namespace tq780::tool;
  if (const int status = AnswerInfoArguments(argc, argv); status >= 0) return status;
  const auto app = OpenApplication(argc, argv);
  if (!app) return 1;
  const UiLanguage language = UiLanguageFromEnvironment();
  InstallStringTable(language);
  QtDialogs dialogs;

  QString unknown_code_page;
  const CodePage code_page = LabelCodePage(language, &unknown_code_page);
  if (!unknown_code_page.isEmpty()) {
    dialogs.Ask(nullptr, ResText(100), ResText(138).arg(unknown_code_page), QMessageBox::Ok,
                QMessageBox::Warning);
  }

  FrmProg window(dialogs, code_page);
  if (!window.TQ780X().created()) {
    dialogs.Ask(nullptr, ResText(100), ResText(139).arg(window.TQ780X().error()), QMessageBox::Ok,
                QMessageBox::Critical);
    return 1;
  }
  window.show();
  return app->exec();
}
