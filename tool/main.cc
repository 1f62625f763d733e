// tq780pro: the programming tool's window on the keyboard control.
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "protocol/stop_signals.h"
#include "tool/code_page.h"
#include "tool/dialogs.h"
#include "tool/frm_prog.h"
#include "tool/program_start.h"
#include "tool/string_table.h"
#include "tool/ui_language.h"

namespace {

// Root is never needed: the group tq780 may borrow the keyboard port. Said once, on standard
// error and in a box, since a tool started from a desktop has no terminal to read.
void WarnIfRoot(tq780::tool::Dialogs& dialogs, bool real_port) {
  if (::geteuid() != 0 || !real_port) return;
  const QString text = QStringLiteral(
      "tq780pro need not run as root: members of the group tq780 may borrow the keyboard port "
      "(see man tq780pro). It should not, because as root a fault in the tool or in a "
      "file it opens can harm the whole system.");
  std::fprintf(stderr, "tq780pro: %s\n", text.toUtf8().constData());
  dialogs.Ask(nullptr, tq780::tool::ResText(100), text, QMessageBox::Ok, QMessageBox::Warning);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tq780::tool;
  tq780::InstallStopPolicy();  // the one stop policy of the process, the control's saves too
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
  bool real_port = false;
  QString link_error;
  const QString link = window.TQ780X().LinkName(&real_port, &link_error);
  if (!link_error.isEmpty()) {
    std::fprintf(stderr, "tq780pro: %s\n", link_error.toUtf8().constData());
  } else if (!link.isEmpty()) {
    window.SetLinkName(link);
    WarnIfRoot(dialogs, real_port);
  }
  // A stop signal (SIGTERM from a session's end) is taken between events: a download stops
  // after the key in hand and switches the mouse port on before the tool ends.
  tq780::CatchStopSignals();
  QTimer stopWatch;
  QObject::connect(&stopWatch, &QTimer::timeout, [&app] {
    if (const int sig = tq780::StopSignal()) app->exit(tq780::StopExitStatus(sig));
  });
  stopWatch.start(100);
  window.show();
  // tq780pro FILE: the key table or layout file to edit (what Qt's own options leave).
  const QStringList files = app->arguments().mid(1);
  if (!files.isEmpty()) window.OpenFile(files.first());
  return app->exec();
}
