/*
 * A sheet is planned in millimetres first and then drawn in device units, so a plan that fails
 * leaves the device untouched. For each page the painter strokes the cut lines, fits and centres a
 * label inside each, and adds a footer. The PDF path picks size and orientation, runs the same
 * painting on a PDF writer, and commits the file only if no problem came back. Errors travel as
 * text, and an empty string means success.
 */
#include "legends/sheet_painter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "legends/label_fit.h"
#include "legends/sheet_plan.h"

namespace tq780::legends {

namespace {

constexpr double kLabelPaddingMm = 0.8;  // between the cut line and the text
constexpr double kLabelPoints = 12.0;    // the largest label on a one-key piece
constexpr double kFooterPoints = 7.0;
constexpr double kCutLineMm = 0.1;
const QColor kNumberGrey(150, 150, 150);
const QColor kFooterGrey(90, 90, 90);

QFont Face(double points) {
  // A named face that install-deps and the package bring: fontconfig's generic sans-serif may
  // be the Chinese face when no other Latin face is installed, and the sheet would then differ
  // from machine to machine. Glyphs the face lacks (Chinese labels) come from the fallbacks.
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  // Unhinted, so that sizes scale evenly and what is measured is what is drawn.
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setPointSizeF(points);
  return font;
}

// `page` counts from 0, so the first of six pages reads "1/6"; a single page carries no number.
QString Footer(const SheetOptions& options, size_t page, size_t pages) {
  QStringList parts;
  if (!options.title.empty()) parts << QString::fromStdString(options.title);
  if (!options.date.empty()) parts << QString::fromStdString(options.date);
  if (pages > 1) parts << QStringLiteral("%1/%2").arg(page + 1).arg(pages);
  return parts.join(QStringLiteral("    "));
}

void PaintLabel(QPainter& painter, QPaintDevice* device, const LegendPiece& piece,
                const QRectF& box) {
  const QString text = DisplayText(QString::fromStdString(piece.label));
  // The shorter side sets the limit: a 2 x 2 block may reach 24 points, a 1 x 2 block stays at 12.
  const double max_points = kLabelPoints * std::min(piece.units_wide, piece.units_high);
  const FittedLabel fitted = FitLabel(text, Face(max_points), max_points, box.size(), device);
  if (fitted.lines.isEmpty()) return;
  painter.setFont(fitted.font);
  painter.setPen(piece.numbered ? kNumberGrey : Qt::black);
  // Metrics are taken for the output device, so they share the units of `box`.
  const QFontMetricsF metrics(fitted.font, device);
  // Three lines take two spacings plus the full height of one line.
  const double height = (fitted.lines.size() - 1) * fitted.line_spacing + metrics.height();
  // drawText places text by its baseline, so the ascent is added to the top of the centred block.
  double baseline = box.top() + (box.height() - height) / 2 + metrics.ascent();
  for (const QString& line : fitted.lines) {
    const double width = metrics.horizontalAdvance(line);
    painter.drawText(QPointF(box.left() + (box.width() - width) / 2, baseline), line);
    baseline += fitted.line_spacing;
  }
}

}  // namespace

QString PaintSheet(QPagedPaintDevice* device, const std::vector<LegendPiece>& pieces,
                   const SheetOptions& options, size_t* pages) {
  // The plan follows the page as the device has it, orientation included, not the size in
  // `options.paper`.
  const QPageLayout layout = device->pageLayout();
  const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
  const SheetPlan plan = PlanSheet(pieces, options, paper.width(), paper.height());
  if (!plan.error.empty()) return QString::fromStdString(plan.error);

  // At 1200 dots per inch this is about 47.24, so a 16 mm square is about 756 units wide.
  const double dots = device->logicalDpiX() / 25.4;  // device units per millimetre
  auto mm = [dots](double millimetres) { return millimetres * dots; };
  QPainter painter;
  if (!painter.begin(device)) return QStringLiteral("cannot draw on the output");
  // Everything is placed from the paper's corner, also where the device leaves margins.
  if (layout.mode() != QPageLayout::FullPageMode) {
    // The painter's origin is then the corner of the printable area; shifting back by the margins
    // puts 0,0 on the paper's corner.
    const QRectF margins = layout.paintRect(QPageLayout::Millimeter);
    painter.translate(-mm(margins.left()), -mm(margins.top()));
  }
  painter.setRenderHint(QPainter::Antialiasing);

  for (size_t page = 0; page < plan.pages.size(); ++page) {
    // begin() has already opened the first page, so a new one is asked for only from the second
    // on.
    if (page > 0 && !device->newPage()) return QStringLiteral("cannot start a new page");
    QPen cut(Qt::black);
    cut.setWidthF(mm(kCutLineMm));
    for (const PlacedPiece& placed : plan.pages[page].pieces) {
      const QRectF square(mm(placed.x_mm), mm(placed.y_mm), mm(placed.width_mm),
                          mm(placed.height_mm));
      // Set again for each piece, because PaintLabel leaves the painter with the text's pen.
      painter.setPen(cut);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(square);
      const double padding = mm(kLabelPaddingMm);
      PaintLabel(painter, device, pieces[placed.piece],
                 square.adjusted(padding, padding, -padding, -padding));
    }
    const QFont footer_font = Face(kFooterPoints);
    painter.setFont(footer_font);
    painter.setPen(kFooterGrey);
    // The baseline lies halfway into the bottom margin: at 205 mm on paper 210 mm high.
    painter.drawText(QPointF(mm(kMarginMm), mm(plan.height_mm - kMarginMm / 2)),
                     Footer(options, page, plan.pages.size()));
  }
  painter.end();
  if (pages) *pages = plan.pages.size();
  return QString();
}

QString WriteSheetPdf(const QString& path, const std::vector<LegendPiece>& pieces,
                      const SheetOptions& options, size_t* pages) {
  // QSaveFile collects the output in a temporary file and puts it in place of `path` at commit.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  }
  QString problem;
  {
    // The inner block ends the writer's life before the file it points to is committed or
    // cancelled.
    QPdfWriter writer(&file);
    writer.setResolution(1200);
    writer.setTitle(QString::fromStdString(options.title));
    writer.setCreator(QStringLiteral("tq780 legends"));
    const Paper& paper = options.paper;
    const QPageSize size =
        paper.name == "a4" ? QPageSize(QPageSize::A4)
        : paper.name == "letter"
            ? QPageSize(QPageSize::Letter)
            : QPageSize(QSizeF(paper.width_mm, paper.height_mm), QPageSize::Millimeter);
    const auto orientation =
        PrefersLandscape(pieces, options) ? QPageLayout::Landscape : QPageLayout::Portrait;
    // With zero margins the shift in PaintSheet comes to nothing, and the plan's own margin is the
    // only one.
    writer.setPageLayout(QPageLayout(size, orientation, QMarginsF()));
    problem = PaintSheet(&writer, pieces, options, pages);
  }
  if (!problem.isEmpty()) {
    // Drops the temporary file, so an earlier file at `path` stays as it was.
    file.cancelWriting();
    return problem;
  }
  if (!file.commit()) return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  return QString();
}

}  // namespace tq780::legends
