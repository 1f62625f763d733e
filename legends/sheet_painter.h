// Draws a legend sheet with QPainter on any paged device: a PDF writer, a printer, a preview.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

#include "legends/piece.h"

class QPagedPaintDevice;

namespace tq780::legends {

// Paints every page on `device`, whose page size and orientation are already set. Returns
// why nothing could be drawn, or an empty text; *pages is how many were drawn. A label that
// does not fit its piece even at the smallest size is printed at that size, cut off at the
// piece's edge, and named in `warnings`.
QString PaintSheet(QPagedPaintDevice* device, const std::vector<LegendPiece>& pieces,
                   const SheetOptions& options, size_t* pages = nullptr,
                   std::vector<std::string>* warnings = nullptr);

// Writes the sheet as a PDF file with its fonts embedded. An existing file is replaced
// only once the new one is complete. Returns what went wrong, or an empty text.
QString WriteSheetPdf(const QString& path, const std::vector<LegendPiece>& pieces,
                      const SheetOptions& options, size_t* pages = nullptr,
                      std::vector<std::string>* warnings = nullptr);

}  // namespace tq780::legends
