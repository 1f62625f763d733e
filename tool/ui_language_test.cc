/*
 * Checks locale names one at a time, then the order in which the environment variables are asked.
 * Both are table-driven: a _data function fills the rows and the test of the same name runs once
 * per row. The environment is a map handed in as a lookup function, so the result does not depend
 * on the settings of the machine running the test.
 */
#include "tool/ui_language.h"

#include <QTest>
#include <map>
#include <string>

using tq780::tool::UiLanguage;

// Lets the enum travel through a QVariant, which the addColumn and QFETCH calls below rely on.
Q_DECLARE_METATYPE(UiLanguage)

class UiLanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void localeNames_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<UiLanguage>("language");
    QTest::newRow("Taiwan") << "zh_TW.UTF-8" << UiLanguage::kTraditionalChinese;
    QTest::newRow("Hong Kong") << "zh_HK" << UiLanguage::kTraditionalChinese;
    QTest::newRow("script Hant") << "zh_Hant" << UiLanguage::kTraditionalChinese;
    // The script outweighs the region: Hant has already set Traditional, and CN does not take it
    // back.
    QTest::newRow("BCP 47 Hant") << "zh-Hant-CN" << UiLanguage::kTraditionalChinese;
    // The codeset is cut off before the name is judged; TW alone makes this Traditional.
    QTest::newRow("Big5 codeset") << "zh_TW.Big5" << UiLanguage::kTraditionalChinese;
    QTest::newRow("mainland") << "zh_CN.UTF-8" << UiLanguage::kSimplifiedChinese;
    QTest::newRow("Singapore") << "zh_SG" << UiLanguage::kSimplifiedChinese;
    // With neither script nor region, Chinese means Simplified.
    QTest::newRow("bare zh") << "zh" << UiLanguage::kSimplifiedChinese;
    // The opposite of the Hant row: Hans stops the search before TW is reached.
    QTest::newRow("script Hans in Taiwan") << "zh_Hans_TW" << UiLanguage::kSimplifiedChinese;
    // The name is cut at the first dot or at sign, whichever comes first, so codeset and modifier
    // go together.
    QTest::newRow("English") << "en_GB.UTF-8@euro" << UiLanguage::kEnglish;
  }
  void localeNames() {
    QFETCH(QString, locale);
    QFETCH(UiLanguage, language);
    UiLanguage found = UiLanguage::kEnglish;
    // The return value is checked as well, since found starts as English and an unrecognised name
    // would otherwise pass for the English row.
    QVERIFY(tq780::tool::LanguageOfLocale(locale.toStdString(), &found));
    QCOMPARE(found, language);
  }

  // Only the return value is tested: found is never written on failure and must not be read here.
  // The empty name fails because it splits into no parts.
  void languagesWithoutTable() {
    UiLanguage found;
    QVERIFY(!tq780::tool::LanguageOfLocale("de_DE.UTF-8", &found));
    QVERIFY(!tq780::tool::LanguageOfLocale("C", &found));
    QVERIFY(!tq780::tool::LanguageOfLocale("", &found));
  }

  // The columns stand in the order the variables are asked, so in each row the first non-empty one
  // decides.
  void environmentOrder_data() {
    QTest::addColumn<QString>("language_list");
    QTest::addColumn<QString>("lc_all");
    QTest::addColumn<QString>("lc_messages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<UiLanguage>("language");
    QTest::newRow("nothing set") << ""
                                 << ""
                                 << ""
                                 << "" << UiLanguage::kEnglish;
    QTest::newRow("LANG alone") << ""
                                << ""
                                << ""
                                << "zh_TW.UTF-8" << UiLanguage::kTraditionalChinese;
    // LC_MESSAGES is reached first, so the answer is Simplified although LANG asks for
    // Traditional.
    QTest::newRow("LC_MESSAGES over LANG") << ""
                                           << ""
                                           << "zh_CN.UTF-8"
                                           << "zh_TW.UTF-8" << UiLanguage::kSimplifiedChinese;
    // An English locale is a full answer, not a missing one: it ends the search before the two
    // Chinese settings below it.
    QTest::newRow("LC_ALL over both") << ""
                                      << "en_US.UTF-8"
                                      << "zh_CN.UTF-8"
                                      << "zh_TW.UTF-8" << UiLanguage::kEnglish;
    QTest::newRow("LANGUAGE first") << "zh_TW"
                                    << "en_US.UTF-8"
                                    << ""
                                    << "" << UiLanguage::kTraditionalChinese;
    // fr has no table and is passed over; zh_CN then wins because it stands before zh_TW.
    QTest::newRow("LANGUAGE list skips a language without table")
        << "fr:zh_CN:zh_TW"
        << ""
        << ""
        << "" << UiLanguage::kSimplifiedChinese;
    // A list without any match still ends the search, so LANG is not asked.
    QTest::newRow("LANGUAGE list of others only") << "fr:de"
                                                  << ""
                                                  << ""
                                                  << "zh_TW.UTF-8" << UiLanguage::kEnglish;
    // The same rule for a single name: de_DE in LC_ALL gives English and hides the Chinese LANG.
    QTest::newRow("unknown LC_ALL") << ""
                                    << "de_DE.UTF-8"
                                    << ""
                                    << "zh_TW.UTF-8" << UiLanguage::kEnglish;
  }
  void environmentOrder() {
    QFETCH(QString, language_list);
    QFETCH(QString, lc_all);
    QFETCH(QString, lc_messages);
    QFETCH(QString, lang);
    QFETCH(UiLanguage, language);
    // Owns the strings whose c_str pointers the lookup below returns, so it has to outlive the
    // call under test.
    std::map<std::string, std::string> env = {{"LANGUAGE", language_list.toStdString()},
                                              {"LC_ALL", lc_all.toStdString()},
                                              {"LC_MESSAGES", lc_messages.toStdString()},
                                              {"LANG", lang.toStdString()}};
    // An empty column comes back as an empty string, not null; the code under test treats both as
    // not set.
    auto get = [&](const char* name) -> const char* {
      auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    };
    QCOMPARE(tq780::tool::UiLanguageFromEnvironment(get), language);
  }
};

// Nothing here opens a window, so the test runs without a display.
QTEST_GUILESS_MAIN(UiLanguageTest)
#include "ui_language_test.moc"
