/*
 * Handles the command line and the display before any window exists. AnswerInfoArguments goes
 * first, since it needs no QApplication; OpenApplication then checks for a display and builds the
 * application under a temporary message handler. That handler fills g_held, which is replayed and
 * emptied once construction has returned.
 */
#include "tool/program_start.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/printable.h"

namespace tq780::tool {
namespace {

constexpr const char kUsage[] =
    "usage: tq780pro [--help | --version] [Qt options] [FILE]\n"
    "The programming tool of the TQ780 keyboard: one window with the 84-key grid, on the\n"
    "keyboard TQ780_LINK or the configuration file chooses (else the simulated one). See\n"
    "tq780pro(1). FILE, a key table (.bin) or a layout file (.toml), is opened at start.\n";
constexpr const char kNoDisplay[] = "no display: set DISPLAY or run under a desktop session\n";

// A variable set to an empty text counts as unset.
bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};
QList<HeldMessage> g_held;

void HoldStartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    bool noDisplay = false;
    for (const HeldMessage& m : g_held) noDisplay |= m.text.contains("connect to display");
    if (noDisplay) {
      std::fputs(kNoDisplay, stderr);
    } else {
      std::fprintf(stderr, "tq780pro: %s\n",
                   tq780::PrintableMessage(text.section('\n', 0, 0).toStdString()).c_str());
    }
    // Returning would let Qt abort; _Exit also skips static destructors while QApplication is only
    // half built.
    std::_Exit(1);
  }
  // The category is copied because the context's pointer need not outlive this call.
  g_held.append({type, QByteArray(context.category ? context.category : ""), text});
}

}  // namespace

int AnswerInfoArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::puts("tq780pro " TQ780_VERSION);
      return 0;
    }
  }
  return -1;
}

std::unique_ptr<QApplication> OpenApplication(int& argc, char** argv) {
  bool platformOption = false;
  // The option or QT_QPA_PLATFORM may choose a platform that needs no display, such as offscreen,
  // so either skips the check.
  for (int i = 1; i < argc; ++i) platformOption |= !std::strcmp(argv[i], "-platform");
  if (!platformOption && !Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    std::fputs(kNoDisplay, stderr);
    return nullptr;
  }
  const QtMessageHandler previous = qInstallMessageHandler(HoldStartMessages);
  auto app = std::make_unique<QApplication>(argc, argv);
  // Restored before the replay, or qt_message_output would append to the list being walked.
  qInstallMessageHandler(previous);
  for (const HeldMessage& m : g_held) {
    const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
    qt_message_output(m.type, context, m.text);
  }
  g_held.clear();
  return app;
}

}  // namespace tq780::tool
