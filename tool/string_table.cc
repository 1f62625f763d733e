#include "tool/string_table.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtGlobal>
#include <memory>
#include <vector>

namespace tq780::tool {

namespace {

// Ties a number to the id Qt searches for; QT_TRID_NOOP only marks that id for the translation
// tools and leaves the string as it is.
struct Entry {
  int id;
  const char* text_id;
};

// The texts themselves are in tq780pro_<language>.ts, one message per number.
constexpr Entry kEntries[] = {
    {20, QT_TRID_NOOP("tq780_20")},   {21, QT_TRID_NOOP("tq780_21")},
    {100, QT_TRID_NOOP("tq780_100")}, {101, QT_TRID_NOOP("tq780_101")},
    {102, QT_TRID_NOOP("tq780_102")}, {103, QT_TRID_NOOP("tq780_103")},
    {104, QT_TRID_NOOP("tq780_104")}, {105, QT_TRID_NOOP("tq780_105")},
    {106, QT_TRID_NOOP("tq780_106")}, {107, QT_TRID_NOOP("tq780_107")},
    {108, QT_TRID_NOOP("tq780_108")}, {109, QT_TRID_NOOP("tq780_109")},
    {110, QT_TRID_NOOP("tq780_110")}, {111, QT_TRID_NOOP("tq780_111")},
    {112, QT_TRID_NOOP("tq780_112")}, {116, QT_TRID_NOOP("tq780_116")},
    {117, QT_TRID_NOOP("tq780_117")}, {118, QT_TRID_NOOP("tq780_118")},
    {119, QT_TRID_NOOP("tq780_119")}, {120, QT_TRID_NOOP("tq780_120")},
    {121, QT_TRID_NOOP("tq780_121")}, {122, QT_TRID_NOOP("tq780_122")},
    {123, QT_TRID_NOOP("tq780_123")}, {124, QT_TRID_NOOP("tq780_124")},
    {130, QT_TRID_NOOP("tq780_130")}, {131, QT_TRID_NOOP("tq780_131")},
    {132, QT_TRID_NOOP("tq780_132")}, {133, QT_TRID_NOOP("tq780_133")},
    {134, QT_TRID_NOOP("tq780_134")}, {135, QT_TRID_NOOP("tq780_135")},
    {136, QT_TRID_NOOP("tq780_136")}, {137, QT_TRID_NOOP("tq780_137")},
    {138, QT_TRID_NOOP("tq780_138")}, {139, QT_TRID_NOOP("tq780_139")},
    {150, QT_TRID_NOOP("tq780_150")}, {151, QT_TRID_NOOP("tq780_151")},
    {152, QT_TRID_NOOP("tq780_152")}, {153, QT_TRID_NOOP("tq780_153")},
    {154, QT_TRID_NOOP("tq780_154")}, {155, QT_TRID_NOOP("tq780_155")},
    {156, QT_TRID_NOOP("tq780_156")}, {157, QT_TRID_NOOP("tq780_157")},
    {158, QT_TRID_NOOP("tq780_158")}, {159, QT_TRID_NOOP("tq780_159")},
    {160, QT_TRID_NOOP("tq780_160")}, {161, QT_TRID_NOOP("tq780_161")},
    {162, QT_TRID_NOOP("tq780_162")}, {163, QT_TRID_NOOP("tq780_163")},
    {164, QT_TRID_NOOP("tq780_164")}, {165, QT_TRID_NOOP("tq780_165")},
};

// Owns the translators in use. Qt keeps only plain pointers to them, so each has to live here as
// long as it is installed.
std::vector<std::unique_ptr<QTranslator>>& Installed() {
  static std::vector<std::unique_ptr<QTranslator>> translators;
  return translators;
}

// A file that is missing or cannot be loaded is skipped silently and its translator destroyed.
// Moving the owner into the list leaves the object where it is, so the pointer Qt holds stays
// valid.
void Install(const QString& file) {
  auto translator = std::make_unique<QTranslator>();
  if (translator->load(file) && QCoreApplication::installTranslator(translator.get())) {
    Installed().push_back(std::move(translator));
  }
}

}  // namespace

void InstallStringTable(UiLanguage language) {
  // Qt is told to let go of the old translators first, then they are destroyed.
  for (auto& translator : Installed()) QCoreApplication::removeTranslator(translator.get());
  Installed().clear();
  // The table installed last is asked first, so English answers what the other lacks.
  const char* name = language == UiLanguage::kTraditionalChinese  ? "zh_TW"
                     : language == UiLanguage::kSimplifiedChinese ? "zh_CN"
                                                                  : nullptr;
  // Qt's own texts (the buttons of message boxes and file dialogs), when installed.
  if (name) {
    // English needs no such file, as Qt's source texts are English already.
    Install(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
            QStringLiteral("/qtbase_%1.qm").arg(QLatin1String(name)));
  }
  Install(QStringLiteral(":/i18n/tq780pro_en.qm"));
  // For Simplified Chinese, number 20 is asked of zh_CN first, which lacks it, and then of the
  // English table, which gives "Arial".
  if (name) Install(QStringLiteral(":/i18n/tq780pro_%1.qm").arg(QLatin1String(name)));
}

// Only numbers listed in kEntries can have a text: 113 is not among them and gives a null string
// whatever the tables hold. A new text therefore needs an entry here as well as a message in the
// tables.
QString ResText(int id) {
  for (const Entry& entry : kEntries) {
    if (entry.id != id) continue;
    QString text = qtTrId(entry.text_id);
    // qtTrId hands back the id itself when no table has it.
    if (text == QLatin1String(entry.text_id)) return QString();
    return text;
  }
  return QString();
}

}  // namespace tq780::tool
