/*
 * Runs the key table through edits, undo, redo and replacement, and checks labels, blocks, codes,
 * options and the number of undo steps left. Each case builds its own model, so none relies on
 * another's steps. Indexes count from 0 while an untouched label is the key's number from 1, so
 * key 4 starts as "5".
 */
#include "tool/key_table_model.h"

#include <QSignalSpy>
#include <QTest>

using tq780::layout::Block;
using tq780::layout::Layout;
using tq780::tool::KeyTableModel;

class KeyTableModelTest : public QObject {
  Q_OBJECT

 private slots:
  void typingOnOneVisitGoesBackAsOneStep() {
    KeyTableModel keys;
    keys.BeginEditing();
    // The empty label already differs from "5" and is pushed as a step; the later labels and the
    // codes have the same editing number and merge into it.
    for (const char* text : {"", "T", "Ta", "Tax"}) keys.SetLabel(4, text);
    keys.SetCodes(4, {0x1C, 0xF0, 0x1C});  // recorded on the same visit
    QCOMPARE(keys.undoStack()->count(), 1);
    keys.BeginEditing();
    keys.SetLabel(4, "Taxes");
    QCOMPARE(keys.undoStack()->count(), 2);

    keys.undoStack()->undo();
    QCOMPARE(keys.label(4), QString("Tax"));
    keys.undoStack()->undo();
    QCOMPARE(keys.label(4), QString("5"));
    QVERIFY(keys.key(4).codes.empty());
    keys.undoStack()->redo();
    QCOMPARE(keys.label(4), QString("Tax"));
    QCOMPARE(keys.key(4).codes, (std::vector<uint8_t>{0x1C, 0xF0, 0x1C}));
  }

  void typedAndTakenBackLeavesNoStep() {
    KeyTableModel keys;
    keys.BeginEditing();
    keys.SetLabel(4, "5X");
    keys.SetLabel(4, "5");
    // The merged step ends where it began, "5" to "5X" to "5", so it turns obsolete and the stack
    // drops it.
    QCOMPARE(keys.undoStack()->count(), 0);
    QVERIFY(keys.undoStack()->isClean());
    keys.SetLabel(4, "5");  // the label it has: no step at all
    QCOMPARE(keys.undoStack()->count(), 0);
  }

  void blocksSplitFromAnyOfTheirKeys() {
    KeyTableModel keys;
    keys.MakeBlock(9, Block::k2x2);  // keys 10, 11, 17, 18; master 17
    for (int i : {9, 10, 16, 17}) QCOMPARE(keys.BlockOf(i), 16);
    QCOMPARE(keys.CodeKey(10), 16);
    // Index 17 stores no block itself: its master, 16, leads to the keys that share it, and so to
    // index 9, where the block is kept.
    keys.SplitBlock(17);  // a covered key
    for (int i : {9, 10, 16, 17}) QCOMPARE(keys.BlockOf(i), -1);
    keys.SplitBlock(17);  // nothing to split: no step
    QCOMPARE(keys.undoStack()->count(), 2);
    keys.undoStack()->undo();
    QCOMPARE(keys.table().keys[9].block, Block::k2x2);
    QCOMPARE(keys.BlockOf(17), 16);
  }

  void clearEmptiesTheButtonsLabelAndItsBlocksCodes() {
    KeyTableModel keys;
    keys.MakeBlock(2, Block::k2x1);  // keys 3 and 10; master 10
    // The codes sit on the master, index 9, and the label on the top-left key, index 2;
    // ClearKey(2) reaches both through CodeKey.
    keys.SetCodes(9, {0x5A});
    keys.SetLabel(2, "Total");
    keys.ClearKey(2);
    QCOMPARE(keys.label(2), QString());
    QVERIFY(keys.key(9).codes.empty());
    QCOMPARE(keys.label(9), QString("10"));
    keys.undoStack()->undo();  // both back in one step
    QCOMPARE(keys.label(2), QString("Total"));
    QCOMPARE(keys.key(9).codes, std::vector<uint8_t>{0x5A});
  }

  void clearAllKeepsTheOptions() {
    KeyTableModel keys;
    keys.SetBuzzer(false);
    keys.SetSpeed(10);
    keys.MakeBlock(0, Block::k1x2);
    keys.SetLabel(40, "Cash");
    keys.ClearAll();
    Layout expected = KeyTableModel::EmptyTable();
    expected.settings.buzzer = false;
    // Speed is stored turned round, as a delay: 63 - 10 = 53.
    expected.settings.delay = 53;
    QVERIFY(keys.table() == expected);
    keys.undoStack()->undo();
    QCOMPARE(keys.label(40), QString("Cash"));
    QCOMPARE(keys.BlockOf(1), 0);
  }

  void theCodePageIsOneALayoutFileNames() {
    QCOMPARE(KeyTableModel("cp950").table().codepage, std::string("cp950"));
    KeyTableModel keys("utf-8");
    QCOMPARE(keys.table().codepage, std::string("cp1252"));
    Layout read;
    read.codepage = "utf-8";  // a key table read in UTF-8
    keys.Replace(read);
    QCOMPARE(keys.table().codepage, std::string("cp1252"));
    read.codepage = "cp936";
    keys.Replace(read);
    QCOMPARE(keys.table().codepage, std::string("cp936"));
  }

  void aFileStartsAgainWithNothingToUndo() {
    KeyTableModel keys;
    QSignalSpy changed(&keys, &KeyTableModel::changed);
    keys.SetLabel(0, "Old");
    Layout file;  // without options: the window's start values
    file.keys[3].label = "New";
    keys.Replace(file);
    // One signal from the label's step, which the push applies at once, and one from Replace,
    // which applies the file without a step.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().at(0).value<Layout>().keys[0].label, std::string("Old"));
    QCOMPARE(keys.undoStack()->count(), 0);
    QVERIFY(keys.undoStack()->isClean());
    QVERIFY(keys.buzzer());
    QCOMPARE(keys.speed(), 63);
    QCOMPARE(keys.label(0), QString("1"));
    QCOMPARE(keys.label(3), QString("New"));
  }
};

QTEST_GUILESS_MAIN(KeyTableModelTest)
#include "key_table_model_test.moc"
