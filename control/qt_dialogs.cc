/*
 * Builds two dialogs from dialog-unit coordinates and runs them modally. The Create functions give
 * null off the GUI thread; otherwise NewDialog sets the font first, and DialogUnits then measures
 * that same font to turn coordinates into pixels. RunModal takes over the pointer and deletes the
 * dialog once it closes, so the Show functions report whether a dialog could be shown, not how it
 * was closed.
 */
#include "control/qt_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <memory>

#include "control/automation.h"
#include "control/dialogs.h"

namespace tq780::control {
namespace {

// The cast gives null both when there is no application and when it is only a QCoreApplication,
// and widgets may be used only on the application's own thread.
bool HaveGuiThread() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  return app && QThread::currentThread() == app->thread();
}

// The control's icon: a small keyboard.
QPixmap ControlIcon(QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const QRect body(0, size.height() / 4, size.width() - 1, size.height() / 2);
  p.setPen(Qt::black);
  p.setBrush(Qt::lightGray);
  p.drawRect(body);
  // At small sizes the division would give 0 and stack the keys on one spot; the minimum of 1
  // keeps them apart.
  const int keyW = std::max(1, body.width() / 6);
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 5; ++col) {
      p.fillRect(body.left() + 2 + col * keyW, body.top() + 2 + row * (body.height() / 2),
                 std::max(1, keyW - 2), std::max(1, body.height() / 2 - 3), Qt::white);
    }
  }
  return pixmap;
}

QLabel* StaticText(QWidget* parent, const DialogUnits& du, const QString& text, int x, int y,
                   int cx, int cy) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(du.ToPixels(x, y, cx, cy));
  return label;
}

QDialog* NewDialog(QWidget* parent, const QString& caption) {
  auto* dialog = new QDialog(parent);
  dialog->setWindowTitle(caption);
  dialog->setFont(DialogFont());
  // RunModal deletes the dialog through a unique_ptr, so Qt must not delete it on closing too.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  return dialog;
}

bool RunModal(QDialog* dialog) {
  if (!dialog) return false;
  std::unique_ptr<QDialog> owner(dialog);
  dialog->exec();
  return true;
}

}  // namespace

DialogUnits DialogUnits::Of(const QFont& font) {
  const QFontMetrics fm(font);
  const int letters =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Averages 52 letters with rounding: a total of 312 pixels gives 312 / 26 = 12, then (12 + 1) /
  // 2 = 6.
  return DialogUnits{(letters / 26 + 1) / 2, fm.height()};
}

QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const {
  // Adding half the divisor rounds to the nearest pixel: with baseX 6, 34 units give (204 + 2) / 4
  // = 51. Down works alike with 8 and 4.
  auto across = [&](int v) { return (v * baseX + 2) / 4; };
  auto down = [&](int v) { return (v * baseY + 4) / 8; };
  return QRect(across(x), down(y), across(cx), down(cy));
}

QFont DialogFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QDialog* CreateAboutBox(QWidget* parent) {
  if (!HaveGuiThread()) return nullptr;
  QDialog* box = NewDialog(parent, QStringLiteral("About TQ780X Control"));
  const DialogUnits du = DialogUnits::Of(box->font());
  const QRect frame = du.ToPixels(34, 22, 260, 55);
  box->setFixedSize(frame.size());
  // The template's offset counts from the parent's corner, while a top-level window is moved in
  // screen coordinates. Without a parent the placement is left to Qt.
  if (parent) box->move(parent->mapToGlobal(frame.topLeft()));

  auto* icon = new QLabel(box);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setGeometry(du.ToPixels(10, 10, 20, 20));
  icon->setPixmap(ControlIcon(icon->size()));
  StaticText(box, du, QStringLiteral("TQ780X Control, Version 1.0"), 40, 10, 170, 8)
      ->setObjectName(QStringLiteral("version"));
  StaticText(box, du, QStringLiteral("Keyboard programming control"), 40, 25, 170, 8)
      ->setObjectName(QStringLiteral("notice"));

  auto* ok = new QPushButton(QStringLiteral("OK"), box);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setGeometry(du.ToPixels(221, 7, 32, 14));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, box, &QDialog::accept);
  return box;
}

QDialog* CreatePropertyPage(QWidget* parent) {
  if (!HaveGuiThread()) return nullptr;
  QDialog* frame = NewDialog(parent, QString::fromUtf8(TQX_LoadString(200)));
  auto* page = new QWidget(frame);
  page->setObjectName(QStringLiteral("page"));
  const DialogUnits du = DialogUnits::Of(frame->font());
  // Only the page has a template size; the frame grows around it to fit the button row.
  page->setFixedSize(du.ToPixels(0, 0, 250, 62).size());
  StaticText(page, du, QStringLiteral("This control has no properties to set here."), 7, 25, 236,
             8);
  // The page edits nothing; the frame only needs a way to close it.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, frame);
  QObject::connect(buttons, &QDialogButtonBox::accepted, frame, &QDialog::accept);
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(page);
  layout->addWidget(buttons);
  // Holds the frame at the layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  return frame;
}

bool ShowAboutBox(void* parent) { return RunModal(CreateAboutBox(static_cast<QWidget*>(parent))); }

bool ShowPropertyPage(void* parent) {
  return RunModal(CreatePropertyPage(static_cast<QWidget*>(parent)));
}

}  // namespace tq780::control
