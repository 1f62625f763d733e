/*
 * Drives ControlHost against a real control library, with the registry and the simulated
 * keyboard's memory kept as JSON files in a temporary folder. The registration tests prepare or
 * inspect the registry file around Create(), while the others set key codes and options through
 * the host and read them back from it or from the keyboard's file. Before each test, init() points
 * two environment variables at files named after that test, so no test finds what another one
 * registered or downloaded. That has to happen before Create(), which works from the registry
 * named there.
 */
#include "tool/control_host.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using tq780::tool::ControlHost;

namespace {

constexpr char kClassId[] = "{AF118526-3ABC-11D3-B4E7-0080C86EBE10}";

// A file that cannot be opened, or that holds no JSON object, gives an empty object, so lookups in
// it fall through to their defaults instead of failing here.
QJsonObject ReadJson(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Walks CLSID, class identifier, InprocServer32; a missing step yields an empty string.
QString RegisteredLibrary(const QString& registry) {
  return ReadJson(registry)
      .value("CLSID")
      .toObject()
      .value(kClassId)
      .toObject()
      .value("InprocServer32")
      .toString();
}

}  // namespace

class ControlHostTest : public QObject {
  Q_OBJECT

 private:
  // One folder serves every test in the run and is deleted with the test object.
  QTemporaryDir dir_;
  QString registry_;
  QString state_;

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    registry_ = dir_.filePath(QStringLiteral("registry-%1.json").arg(QTest::currentTestFunction()));
    state_ = dir_.filePath(QStringLiteral("keyboard-%1.json").arg(QTest::currentTestFunction()));
    qputenv("TQ780_REGISTRY", registry_.toUtf8());
    qputenv("TQ780_SIM_STATE", state_.toUtf8());
  }

  void registersTheBundledControlOnAFreshMachine() {
    // The host must start with no registry file, or the registration checked below might not be
    // its own work.
    QVERIFY(!QFile::exists(registry_));
    ControlHost control;
    QVERIFY2(control.Create(), qPrintable(control.error()));
    const QString library = RegisteredLibrary(registry_);
    // Canonical paths are compared because the expected one contains ".." and either may pass
    // through a symbolic link.
    QCOMPARE(QFileInfo(library).canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationDirPath() + "/../lib/libtq780x.so")
                 .canonicalFilePath());
    // A new control: key 1, empty, capture off.
    QCOMPARE(control.Key(), 1);
    QCOMPARE(control.GetKeyCodeLen(), 0);
    QVERIFY(!control.CapKeyData());
  }

  void replacesARegistrationOfAnotherLibrary() {
    // Another build's control, whole and loadable, is what the registry names.
    const QString lib = QCoreApplication::applicationDirPath() + "/../lib/";
    const QString other = dir_.filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    for (const char* name : {"libtq780x.so", "liblnkdrv.so"}) {
      // QFile::copy refuses to overwrite an existing file, so the target is cleared first.
      QFile::remove(other + "/" + name);
      QVERIFY(QFile::copy(lib + name, other + "/" + name));
    }
    QJsonObject entry{{"InprocServer32", other + "/libtq780x.so"}};
    QFile file(registry_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"CLSID", QJsonObject{{kClassId, entry}}}}).toJson());
    // Closing flushes the entry to disk, where Create() will look for it.
    file.close();

    const QString own = QFileInfo(lib + "libtq780x.so").canonicalFilePath();
    // The expectation must be set before Create(); Qt Test also fails the test if the message
    // never comes.
    QTest::ignoreMessage(
        QtWarningMsg,
        qPrintable(QStringLiteral("tq780pro: the registry named %1 for the keyboard "
                                  "control; registered %2, which came with this program")
                       .arg(other + "/libtq780x.so", own)));
    {
      ControlHost control;
      QVERIFY2(control.Create(), qPrintable(control.error()));
      QCOMPARE(QFileInfo(RegisteredLibrary(registry_)).canonicalFilePath(), own);
    }
    // Registered as it should be: nothing more to say.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("registry named")));
    ControlHost again;
    QVERIFY2(again.Create(), qPrintable(again.error()));
  }

  void replacesARegistrationWhoseLibraryIsGone() {
    QJsonObject entry{{"InprocServer32", "/nonexistent/libtq780x.so"}};
    QFile file(registry_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"CLSID", QJsonObject{{kClassId, entry}}}}).toJson());
    file.close();
    // Left by a purged package: said to be stale, and registered afresh.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral(
            "^tq780pro: the registry named /nonexistent/libtq780x.so for the keyboard control, "
            "which no longer exists \\(a stale entry\\); registered /.*/libtq780x.so")));
    ControlHost control;
    QVERIFY2(control.Create(), qPrintable(control.error()));
    QVERIFY(QFileInfo(RegisteredLibrary(registry_)).fileName().startsWith("libtq780x.so"));
    QVERIFY(!RegisteredLibrary(registry_).startsWith("/nonexistent"));
  }

  void refusesARegistryOthersCanWrite() {
    {
      // Its registration puts the registry file on disk, so that there is something to change
      // permissions on.
      ControlHost control;  // registers the bundled control
      QVERIFY2(control.Create(), qPrintable(control.error()));
    }
    QVERIFY(QFile::setPermissions(registry_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadOther | QFileDevice::WriteOther));
    ControlHost control;
    QVERIFY(!control.Create());
    QVERIFY2(control.error().endsWith(registry_ + QStringLiteral(" is writable by everyone")),
             qPrintable(control.error()));
    QVERIFY(!control.created());
  }

  void membersByDispatchIdAndTheKeyCodeEvent() {
    ControlHost control;
    QVERIFY2(control.Create(), qPrintable(control.error()));
    QSignalSpy events(&control, &ControlHost::KeyCodeEvent);
    control.setKey(5);
    QVERIFY(control.AddKeyCode(0x12));
    QVERIFY(control.AddKeyCode(0xF0));
    QCOMPARE(control.GetKeyCodeLen(), 2);
    // Indexes count from 0: after 0x12 and 0xF0, index 1 is 0xF0.
    QCOMPARE(control.GetKeyCode(1), 0xF0);
    // The event comes for every code, also for one that is not stored.
    control.setKey(0);
    QVERIFY(!control.AddKeyCode(0x1C));
    QCOMPARE(events.size(), 3);
    QCOMPARE(events[0][0].toInt(), 0x12);
    QCOMPARE(events[2][0].toInt(), 0x1C);

    control.setKey(5);
    control.ResetKey(5);
    QCOMPARE(control.GetKeyCodeLen(), 0);
    // Codes go into keys 5 and 6, and the length is then read with each selected, which shows that
    // RemoveAll reaches beyond the current key.
    control.AddKeyCode(0x1C);
    control.setKey(6);
    control.AddKeyCode(0x32);
    control.RemoveAll();
    QCOMPARE(control.GetKeyCodeLen(), 0);
    control.setKey(5);
    QCOMPARE(control.GetKeyCodeLen(), 0);
  }

  void settingsAndDownloadReachTheKeyboard() {
    ControlHost control;
    QVERIFY2(control.Create(), qPrintable(control.error()));
    control.setBuzzer(false);
    control.setDelayTime(53);
    control.setKey(9);
    control.AddKeyCode(0x1C);
    control.AddKeyCode(0xF0);
    control.AddKeyCode(0x1C);
    control.MouseEnable(false);
    QVERIFY(control.Program(9));
    const QJsonObject memory = ReadJson(state_);
    // The buzzer setting is stored inverted: off is 1. The default of -1 makes a missing entry
    // fail rather than pass as a value.
    QCOMPARE(memory.value("settings").toObject().value("2").toInt(-1), 1);  // buzzer off
    QCOMPARE(memory.value("settings").toObject().value("3").toInt(-1), 53);
    QCOMPARE(memory.value("keys").toObject().value("9").toArray(), QJsonArray({0x1C, 0xF0, 0x1C}));
    // The default is the opposite of the expected value, so an absent field fails too.
    QCOMPARE(memory.value("mousePort").toBool(true), false);
    control.MouseEnable(true);
    // The file is read again because the earlier object is a snapshot taken before this call.
    QCOMPARE(ReadJson(state_).value("mousePort").toBool(false), true);
  }

  void downloadFailsWithoutAKeyboard() {
    // An absent keyboard does not stop Create() or the storing of codes; only the download reports
    // it.
    qputenv("TQ780_SIM_FAULTS", "absent");
    ControlHost control;
    QVERIFY2(control.Create(), qPrintable(control.error()));
    control.setKey(1);
    control.AddKeyCode(0x16);
    QVERIFY(!control.Program(1));
    // The environment belongs to the whole process, so the fault would otherwise carry over into
    // later tests.
    qunsetenv("TQ780_SIM_FAULTS");
  }

  void withoutAControlNothingHappens() {
    ControlHost control;  // never created
    QVERIFY(!control.created());
    control.setKey(3);
    // 0 rather than the 3 just set, and distinct from the 1 a newly created control reports.
    QCOMPARE(control.Key(), 0);
    QVERIFY(!control.AddKeyCode(1));
    QVERIFY(!control.Program(0));
  }
};

QTEST_GUILESS_MAIN(ControlHostTest)
#include "control_host_test.moc"
