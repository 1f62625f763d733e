/*
 * Checks the compiled string tables through the two public functions, language by language. The
 * installed table is state of the whole process, so each case installs its own first and none
 * depends on the order they run in. The expected texts are compared exactly, so a change of
 * wording in a table has to be made here too.
 */
#include "tool/string_table.h"

#include <QTest>

using tq780::tool::InstallStringTable;
using tq780::tool::ResText;
using tq780::tool::UiLanguage;

class StringTableTest : public QObject {
  Q_OBJECT

 private slots:
  void englishTable() {
    InstallStringTable(UiLanguage::kEnglish);
    QCOMPARE(ResText(20), QString("Arial"));
    QCOMPARE(ResText(21), QString("10"));
    QCOMPARE(ResText(100), QString("TQ780 Program Kit"));
    QCOMPARE(ResText(108), QString("Clear key definition,All keys clear ,If not appoint"));
    QCOMPARE(ResText(112), QString("Press mouse left button for label, right button for layout"));
    QCOMPARE(ResText(116), QString("K/B Beep"));
    QCOMPARE(ResText(118), QString("Move left for slow speed, right for fast speed"));
    QCOMPARE(ResText(122), QString("Program TQ780 is failed,Check the TQ7800 Connector!!"));
    QCOMPARE(ResText(123), QString("Do you forget to save file!!Save it?"));
    QCOMPARE(ResText(124), QString("TQ780"));
  }

  // 20 and 21 are the window font's name and size; this table brings its own face, unlike the
  // Simplified one.
  void traditionalTable() {
    InstallStringTable(UiLanguage::kTraditionalChinese);
    QCOMPARE(ResText(20), QString("新細明體"));
    QCOMPARE(ResText(21), QString("10"));
    QCOMPARE(ResText(100), QString("TQ780 程式化工具"));
    QCOMPARE(ResText(108), QString("清除按鍵定義,若沒指定按鍵則全部清除"));
    QCOMPARE(ResText(117), QString("<<慢 速度 快>>"));
    QCOMPARE(ResText(121), QString("TQ780程式化己完成!!"));
    QCOMPARE(ResText(123), QString("你是否忘了存檔呢!!要存檔嗎?"));
    QCOMPARE(ResText(158), QString("沒有任何回應:鍵盤未連接或未通電。"));
  }

  // The first two numbers are answered by the English table underneath, the others by the Chinese
  // one on top.
  void simplifiedTableFallsBackToEnglishForTheFont() {
    InstallStringTable(UiLanguage::kSimplifiedChinese);
    QCOMPARE(ResText(20), QString("Arial"));
    QCOMPARE(ResText(21), QString("10"));
    QCOMPARE(ResText(101), QString("读档"));
    QCOMPARE(ResText(108), QString("清除按键定义，若没指定按键则全部清除"));
    QCOMPARE(ResText(120), QString("确定要清除所有的按键定义？"));
    QCOMPARE(ResText(121), QString("TQ780程式化已完成!!"));
    // The text has a place marker for the keyboard's answer, which arg fills with "FE".
    QCOMPARE(ResText(159).arg("FE"), QString("键盘拒绝了该按键:它回应 FE,而不是 FA。"));
  }

  // The second call takes out the first call's translators before it installs the English table.
  void switchingBackLeavesNoChineseBehind() {
    InstallStringTable(UiLanguage::kTraditionalChinese);
    InstallStringTable(UiLanguage::kEnglish);
    QCOMPARE(ResText(101), QString("Load"));
  }

  // 113 falls in a gap of the number list, between 112 and 116; 0 and -1 lie below its first
  // number.
  void numbersNoTableHolds() {
    InstallStringTable(UiLanguage::kEnglish);
    QVERIFY(ResText(113).isNull());
    QVERIFY(ResText(0).isNull());
    QVERIFY(ResText(-1).isNull());
  }
};

// Translators need an application object but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(StringTableTest)
#include "string_table_test.moc"
