// The window's captions against its fixed geometry, on a real X server at the resolution the
// run is given (TQ780_EXPECT_DPI): no caption may be cut or elided, in any of the languages.
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "tool/frm_prog.h"
#include "tool/scripted_dialogs.h"
#include "tool/string_table.h"
#include "tool/test_setup.h"
#include "tool/ui_language.h"

using namespace tq780::tool;

namespace {

// The room a caption has inside its control, as the style lays it out.
int Room(const QToolButton* button) {
  // The label is drawn inside the frame and elided to what is left.
  return button->width() -
         2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
}
int Room(const QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  option.text = box->text();
  return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
}
int Room(const QLabel* label) { return label->contentsRect().width(); }

}  // namespace

class CaptionsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void initTestCase() { QVERIFY(SetUpToolTests(dir_)); }

  void captionsFit_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("English") << "en_US.UTF-8";
    QTest::newRow("Traditional Chinese") << "zh_TW.UTF-8";
    QTest::newRow("Simplified Chinese") << "zh_CN.UTF-8";
  }
  void captionsFit() {
    QFETCH(QString, locale);
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) qunsetenv(variable);
    qputenv("LANG", locale.toUtf8());
    const UiLanguage language = UiLanguageFromEnvironment();
    InstallStringTable(language);
    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage("CP1252"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The run is at the resolution it was given, whether Qt scales the window or not.
    const int dpi = qRound(window.screen()->logicalDotsPerInch() * window.devicePixelRatio());
    QCOMPARE(dpi, qEnvironmentVariableIntValue("TQ780_EXPECT_DPI"));

    const FrmProgControls& c = window.controls();
    if (language != UiLanguage::kTraditionalChinese) {
      // The face of the design, or the one with its metrics.
      const QString face = QFontInfo(c.chkProg->font()).family();
      QVERIFY2(face == "Arial" || face == "Liberation Sans", qPrintable(face));
    }

    struct Caption {
      const QWidget* control;
      QString text;
      int room;
    };
    QList<Caption> captions;
    for (const QToolButton* button :
         {c.cmdLoad, c.cmdSave, c.cmdReset, c.chkEdit, c.chkProg, c.chkTest}) {
      captions.append({button, button->text(), Room(button)});
    }
    captions.append({c.chkBuzzer, c.chkBuzzer->text(), Room(c.chkBuzzer)});
    captions.append({c.Label1, c.Label1->text(), Room(c.Label1)});
    captions.append({c.Label2, c.Label2->text(), Room(c.Label2)});
    captions.append({c.Frame1, c.Frame1->title(), c.Frame1->width()});
    for (const Caption& caption : captions) {
      const int wide = QFontMetrics(caption.control->font()).horizontalAdvance(caption.text);
      QVERIFY2(wide <= caption.room,
               qPrintable(QStringLiteral("%1 \"%2\": %3 pixels in %4 at %5 dpi")
                              .arg(caption.control->objectName(), caption.text)
                              .arg(wide)
                              .arg(caption.room)
                              .arg(dpi)));
    }
  }
};

QTEST_MAIN(CaptionsTest)
#include "tq780m_captions_test.moc"
