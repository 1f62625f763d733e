// Ctrl+P: the key legends of the window's layout, previewed and printed for the keycaps.
#include <QDate>
#include <QDebug>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QShortcut>
#include <QToolButton>

#include "legends/layout_pieces.h"
#include "legends/sheet_painter.h"
#include "legends/sheet_plan.h"
#include "tool/frm_prog.h"
#include "tool/string_table.h"

namespace tq780::tool {

void FrmProg::ConnectPrinting() {
  auto* print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
  connect(print, &QShortcut::activated, this, &FrmProg::PrintLegends);
  FollowToggles(print);
}

void FrmProg::PrintLegends() {
  // What is printed is what a save keeps: labels as the key table of this code page holds them.
  std::vector<std::string> warnings;
  const std::vector<legends::LegendPiece> pieces =
      legends::LegendPieces(keys_.table(), code_page_.page(), &warnings);
  for (const std::string& w : warnings) qWarning().noquote() << "tq780pro: warning:" << w.c_str();
  legends::SheetOptions options;
  options.title = s_.KeyFileTitle.toStdString();
  options.date = QDate::currentDate().toString(Qt::ISODate).toStdString();

  QPrinter printer(QPrinter::HighResolution);
  printer.setFullPage(true);  // the sheet keeps its own margins
  const QString name = QFileInfo(s_.KeyFileTitle).completeBaseName();
  printer.setDocName((name.isEmpty() ? ResText(124) : name) + QStringLiteral("-legends"));
  const QSizeF paper = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
  options.paper = {paper.width(), paper.height(), true, ""};
  printer.setPageOrientation(legends::PrefersLandscape(pieces, options) ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
  bool told = false;  // the preview paints again on every change; each label is named once
  dialogs_.PrintPreview(this, &printer, [&](QPrinter* target) {
    std::vector<std::string> clipped;
    const QString problem = legends::PaintSheet(target, pieces, options, nullptr, &clipped);
    if (!told) {
      for (const std::string& w : clipped) {
        qWarning().noquote() << "tq780pro: warning:" << w.c_str();
      }
      told = true;
    }
    if (problem.isEmpty()) return;
    // The page says why it is empty, in the preview and on paper alike.
    QPainter painter(target);
    painter.drawText(target->pageLayout().paintRectPixels(target->resolution()),
                     Qt::AlignCenter | Qt::TextWordWrap, problem);
  });
}

}  // namespace tq780::tool
