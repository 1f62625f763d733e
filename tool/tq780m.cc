#include "tool/tq780m.h"

#include <QAbstractButton>
#include <QGroupBox>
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
  if (const QString name = ResText(20); !name.isNull()) font.setFamily(name);
  bool ok = false;
  const int points = ResText(21).toInt(&ok);
  if (ok && points > 0) font.setPointSize(points);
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
