// How a key's label fits on its button: the largest font, down to a smallest size, at which
// the wrapped text fits whole; below that the smallest size with the lines that fit, and an
// ellipsis where text is left out, so that a cut label never passes for a whole one.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

namespace tq780::tool {

struct FittedLabel {
  QFont font;
  QString text;       // lines broken with '\n' where shortened, else the label itself
  bool whole = true;  // nothing was left out
};

// flags: the alignment and wrapping the button draws with (Qt::TextShowMnemonic honoured).
FittedLabel FitLabel(const QString& label, const QFont& font, const QRect& area, int flags);

}  // namespace tq780::tool
