// Draws a legend sheet with QPainter on any paged device: a PDF writer, a printer, a preview.
#pragma once

#include <QString>
#include <vector>

#include "legends/piece.h"

class QPagedPaintDevice;

namespace tq780::legends {

// Paints every page on `device`, whose page size and orientation are already set. Returns
// why nothing could be drawn, or an empty text.
QString PaintSheet(QPagedPaintDevice* device, const std::vector<LegendPiece>& pieces,
                   const SheetOptions& options);

// Writes the sheet as a PDF file with its fonts embedded. An existing file is replaced
// only once the new one is complete. Returns what went wrong, or an empty text.
QString WriteSheetPdf(const QString& path, const std::vector<LegendPiece>& pieces,
                      const SheetOptions& options);

}  // namespace tq780::legends
