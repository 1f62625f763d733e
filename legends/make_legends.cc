#include "legends/make_legends.h"

#include <QDate>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "layout/files.h"
#include "legends/layout_pieces.h"
#include "legends/offscreen_gui.h"
#include "legends/sheet_painter.h"
#include "legends/sheet_plan.h"

namespace tq780::legends {

LegendsDone MakeLegends(LegendsJob job) {
  LegendsDone done;
  done.fault = LegendsDone::Fault::kFile;
  const auto format = layout::FormatOfPath(job.layout_path);
  if (format == layout::Format::kKeyMap) {
    // The console's key maps hold codes only: every key would print its number.
    done.error = job.layout_path + ": a key map holds no labels; legends are printed from a " +
                 "key table (.bin) or a layout file (.toml)";
    return done;
  }
  const layout::ReadResult read = layout::ReadLayoutFile(job.layout_path, job.codepage);
  if (!read.ok()) {
    done.error = read.error;
    return done;
  }
  if (const layout::BlockFault fault = layout::CheckBlocks(read.layout)) {
    done.error = job.layout_path + ": " + fault.message;
    return done;
  }

  // Labels print as a key table of the layout's code page keeps them.
  const std::optional<layout::CodePage> page =
      job.codepage ? job.codepage : layout::LayoutCodePage(read.layout.codepage);
  std::vector<std::string> cuts;
  const std::vector<LegendPiece> pieces =
      page && page->valid() ? LegendPieces(read.layout, *page, &cuts)
                            : LegendPieces(read.layout, layout::CodePage("cp1252"), &cuts);
  SheetOptions& options = job.options;
  if (options.title.empty()) {
    options.title = QFileInfo(QString::fromStdString(job.layout_path)).fileName().toStdString();
  }
  if (options.date.empty()) {
    options.date = QDate::currentDate().toString(Qt::ISODate).toStdString();
  }
  // The sheet is planned before anything is written, so that what the options cannot give
  // is told apart from a file that cannot be written.
  double width = options.paper.width_mm, height = options.paper.height_mm;
  if (PrefersLandscape(pieces, options)) std::swap(width, height);
  if (const SheetPlan plan = PlanSheet(pieces, options, width, height); !plan.error.empty()) {
    done.fault = LegendsDone::Fault::kSheet;
    done.error = plan.error;
    return done;
  }

  OffscreenGui gui;
  std::vector<std::string> clipped;
  const QString problem = WriteSheetPdf(QString::fromStdString(job.output_path), pieces, options,
                                        &done.pages, &clipped);
  if (!problem.isEmpty()) {
    done.error = problem.toStdString();
    return done;
  }
  done.fault = LegendsDone::Fault::kNone;
  done.warnings = std::move(cuts);
  done.warnings.insert(done.warnings.end(), clipped.begin(), clipped.end());
  done.pieces =
      static_cast<size_t>(std::count_if(pieces.begin(), pieces.end(), [&](const LegendPiece& p) {
        return !(options.skip_numbered && p.numbered);
      }));
  return done;
}

}  // namespace tq780::legends
