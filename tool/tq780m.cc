#include "tool/tq780m.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QWidget>

#include "tool/string_table.h"

namespace tq780::tool {

namespace {

void SetCaption(QWidget* control, const QString& text) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(text);
  } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
    frame->setTitle(text);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
  }
}

// The window's faces are those of the platform the tool was designed on. Where they are
// missing, a face with the same metrics keeps the captions the width they were laid out for;
// fontconfig's own fallback is usually wider.
QStringList FamiliesFor(const QString& name) {
  static const QHash<QString, QString> kSameMetrics{
      {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
      {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
      {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
  };
  QStringList families{name};
  if (const auto same = kSameMetrics.constFind(name); same != kSameMetrics.cend()) {
    families.append(*same);
  }
  return families;
}

// The window's geometry is fixed in pixels of its design resolution, 96 dpi: the font is
// sized in those pixels too, so that a screen of higher resolution, which Qt scales as a
// whole or not at all, never makes the text outgrow its controls.
int DesignPixels(int points) { return (points * 96 + 36) / 72; }

QString TextOf(const QVariant& number) {
  bool ok = false;
  const int id = number.toInt(&ok);
  return ok && id > 0 ? ResText(id) : QString();
}

}  // namespace

void LocalizeForm(QWidget* window) {
  if (const QString caption = TextOf(window->property(kCaptionIdProperty)); !caption.isNull()) {
    window->setWindowTitle(caption);
  }

  QFont font = window->font();
  if (const QString name = ResText(20); !name.isNull()) font.setFamilies(FamiliesFor(name));
  bool ok = false;
  const int points = ResText(21).toInt(&ok);
  if (ok && points > 0) font.setPixelSize(DesignPixels(points));
  window->setFont(font);

  for (QWidget* control : window->findChildren<QWidget*>()) {
    control->setFont(font);
    if (const QString caption = TextOf(control->property(kCaptionIdProperty)); !caption.isNull()) {
      SetCaption(control, caption);
    }
    if (const QString tip = TextOf(control->toolTip()); !tip.isNull()) control->setToolTip(tip);
  }
}

}  // namespace tq780::tool
