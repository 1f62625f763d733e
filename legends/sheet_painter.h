// Draws a legend sheet with QPainter on any paged device: a PDF writer, a printer, a preview.
#pragma once

#include <QString>
#include <cstddef>
#include <vector>

#include "legends/piece.h"

class QPagedPaintDevice;

namespace tq780::legends {

// Paints every page on `device`, whose page size and orientation are already set. Returns
// why nothing could be drawn, or an empty text; *pages is how many were drawn.
QString PaintSheet(QPagedPaintDevice* device, const std::vector<LegendPiece>& pieces,
                   const SheetOptions& options, size_t* pages = nullptr);

// Writes the sheet as a PDF file with its fonts embedded. An existing file is replaced
// only once the new one is complete. Returns what went wrong, or an empty text.
QString WriteSheetPdf(const QString& path, const std::vector<LegendPiece>& pieces,
                      const SheetOptions& options, size_t* pages = nullptr);

}  // namespace tq780::legends
