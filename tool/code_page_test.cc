#include "tool/code_page.h"

#include <QTest>

using tq780::tool::CodePage;

class CodePageTest : public QObject {
  Q_OBJECT

 private slots:
  void bytesOfEachCodePage_data() {
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("1252 e acute") << "CP1252" << QString("Caf\u00e9") << QByteArray("Caf\xe9");
    // The bytes are two literals because \x takes every hex digit that follows: "\x805" would be
    // read as one escape.
    QTest::newRow("1252 euro") << "1252" << QString("\u20ac5")
                               << QByteArray(
                                      "\x80"
                                      "5");
    QTest::newRow("950 key") << "CP950" << QString("按鍵") << QByteArray("\xab\xf6\xc1\xe4");
    QTest::newRow("936 key") << "CP936" << QString("按键") << QByteArray("\xb0\xb4\xbc\xfc");
    QTest::newRow("GBK by name") << "GBK" << QString("A按") << QByteArray("A\xb0\xb4");
  }
  void bytesOfEachCodePage() {
    QFETCH(QString, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    CodePage page(codePage);
    QVERIFY(page.valid());
    // The longest row is 4 bytes, so the limit of 21 cuts nothing here.
    QCOMPARE(page.Encode(text, 21), bytes);
    QCOMPARE(page.Decode(bytes), text);
  }

  void cutFallsBetweenCharacters() {
    CodePage big5("CP950");
    // Eleven double-byte characters are 22 bytes: the eleventh does not fit in 21.
    const QString eleven = QString("按鍵定義表按鍵定義表按");
    QByteArray bytes = big5.Encode(eleven, 21);
    QCOMPARE(bytes.size(), 20);
    // left(10) counts UTF-16 units; each of these characters is one unit, so 20 bytes match 10
    // characters.
    QCOMPARE(big5.Decode(bytes), eleven.left(10));
    // A single byte after ten double-byte ones still fits.
    QCOMPARE(big5.Encode(eleven.left(10) + "A", 21).size(), 21);
  }

  void characterOutsideTheCodePageIsAQuestionMark() {
    CodePage latin("CP1252");
    // One "?" per character, not per byte: the middle one is three bytes in UTF-8.
    QCOMPARE(latin.Encode(QString("a按b"), 21), QByteArray("a?b"));
  }

  void brokenBytesDecodeToReplacement() {
    CodePage big5("CP950");
    // A lead byte cut off at the end of the field, as a foreign tool may leave it.
    QCOMPARE(big5.Decode(QByteArray("AB\xab")), QString("AB\ufffd"));
  }

  void unknownCodePage() {
    QVERIFY(!CodePage("NO-SUCH-PAGE").valid());
    qputenv("TQ780_CODEPAGE", "NO-SUCH-PAGE");
    QString error;
    CodePage page =
        tq780::tool::LabelCodePage(tq780::tool::UiLanguage::kTraditionalChinese, &error);
    QCOMPARE(error, QString("NO-SUCH-PAGE"));
    QCOMPARE(page.name(), QString("CP950"));
    qputenv("TQ780_CODEPAGE", "936");
    // Cleared because a usable name leaves the string as it was, and the old value would fail the
    // check below.
    error.clear();
    QCOMPARE(tq780::tool::LabelCodePage(tq780::tool::UiLanguage::kEnglish, &error).name(),
             QString("CP936"));
    QVERIFY(error.isEmpty());
    qunsetenv("TQ780_CODEPAGE");
    QCOMPARE(tq780::tool::LabelCodePage(tq780::tool::UiLanguage::kSimplifiedChinese, &error).name(),
             QString("CP936"));
  }
};

QTEST_GUILESS_MAIN(CodePageTest)
#include "code_page_test.moc"
