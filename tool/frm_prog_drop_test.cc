// Files dropped on the tool's window and on its label editor: one local file opens as Load
// opens it, after the question about unsaved changes; anything else opens nothing.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>

#include "tool/frm_prog_fixture.h"
#include "tool/test_setup.h"

using namespace tq780::tool;

namespace {

const char kShop[] = R"(format = "tq780-layout 1"

[[key]]
number = 5
label = "Shop"
)";

// Drags data over target and drops it there; true when the drag was taken.
bool Drop(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPoint where = target->rect().center();
  QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return true;
}

}  // namespace

class FrmProgDropTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString shop_;

 private slots:
  void initTestCase() {
    QVERIFY(SetUpToolTests(dir_));
    shop_ = dir_.filePath("shop.toml");
    QFile file(shop_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kShop);
  }

  void oneLocalFileOpens_data() {
    QTest::addColumn<bool>("onEditor");
    QTest::newRow("on the window") << false;
    QTest::newRow("on the label editor") << true;
  }
  void oneLocalFileOpens() {
    QFETCH(bool, onEditor);
    ShownWindow w;
    w.leftClick(9);  // the editor open on key 9
    QVERIFY(w.c().txtLabel->isVisible());
    w.frm.SetModified(false);  // nothing to ask about
    QWidget* target = onEditor ? w.c().txtLabel->viewport() : static_cast<QWidget*>(&w.frm);
    QVERIFY(Drop(target, {QUrl::fromLocalFile(shop_)}));
    QCOMPARE(w.key(5)->text(), QString("Shop"));
    QCOMPARE(ShownTitle(w.frm), QString("TQ780 Program - shop.toml"));
    QVERIFY(!w.c().txtLabel->toPlainText().contains("file:"));
    QVERIFY(w.dialogs.shown.isEmpty());
  }

  void unsavedChangesAreAskedAbout_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opens");
    QTest::newRow("No") << int(QMessageBox::No) << true;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
  }
  void unsavedChangesAreAskedAbout() {
    QFETCH(int, answer);
    QFETCH(bool, opens);
    ShownWindow w;
    w.leftClick(5);
    w.type("Mine");
    QVERIFY(w.s().Modified);
    w.dialogs.answers = {QMessageBox::StandardButton(answer)};
    Drop(&w.frm, {QUrl::fromLocalFile(shop_)});
    QCOMPARE(w.dialogs.shown.size(), 1);
    QCOMPARE(w.dialogs.shown[0].text, QString("Do you forget to save file!!Save it?"));
    QCOMPARE(w.key(5)->text(), opens ? QString("Shop") : QString("Mine"));
    QCOMPARE(w.s().Modified, !opens);
  }

  // Nothing that is not one local file is opened or typed into a label, and no file while a
  // toggle records, sends or tests keystrokes.
  void otherDropsOpenNothing_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("toggle");
    const QUrl shop = QUrl::fromLocalFile(shop_);
    QTest::newRow("two files") << QList<QUrl>{shop, shop} << QString();
    QTest::newRow("a web address")
        << QList<QUrl>{QUrl("https://example.org/shop.toml")} << QString();
    QTest::newRow("Edit down") << QList<QUrl>{shop} << QString("chkEdit");
    QTest::newRow("Test down") << QList<QUrl>{shop} << QString("chkTest");
  }
  void otherDropsOpenNothing() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, toggle);
    ShownWindow w;
    if (!toggle.isEmpty()) w.frm.findChild<QToolButton*>(toggle)->setChecked(true);
    QVERIFY(!Drop(&w.frm, urls));
    QCOMPARE(w.key(5)->text(), QString("5"));
    QVERIFY(w.dialogs.shown.isEmpty());
    if (!toggle.isEmpty()) w.frm.findChild<QToolButton*>(toggle)->setChecked(false);
  }
};

QTEST_MAIN(FrmProgDropTest)
#include "frm_prog_drop_test.moc"
