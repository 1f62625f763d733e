// The window's key table as one object: the 84 keys' labels, blocks and codes and the two
// options, held as the layout library holds a layout. Every change is a step of its undo
// stack; the window draws what it holds and gives the codes to the keyboard control.
#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/layout.h"

namespace tq780::tool {

class KeyTableModel : public QObject {
  Q_OBJECT

 public:
  // codepage: what a layout file saved from the table names, when no file gave one; one of
  // the layout file's three, else "cp1252".
  explicit KeyTableModel(const std::string& codepage = "cp1252", QObject* parent = nullptr);

  // Sound on and the fastest speed, as the window starts.
  static layout::Layout EmptyTable(const std::string& codepage = "cp1252");

  const layout::Layout& table() const { return table_; }
  const layout::Key& key(int index) const { return table_.keys[static_cast<size_t>(index)]; }
  QString label(int index) const { return QString::fromStdString(key(index).label); }
  // The index of the master key of the block that key index is in; -1 for a key of its own.
  int BlockOf(int index) const { return ids_[static_cast<size_t>(index)]; }
  // The key that holds the codes of key index: its block's master, else itself.
  int CodeKey(int index) const { return BlockOf(index) >= 0 ? BlockOf(index) : index; }
  bool buzzer() const { return table_.settings.buzzer.value_or(true); }
  int speed() const { return layout::kMaxDelay - table_.settings.delay.value_or(0); }

  QUndoStack* undoStack() { return &undo_; }

  // Label and code changes that follow one another go back as one step until the next
  // BeginEditing: all that one visit of the label editor, or one recording, typed.
  void BeginEditing() { ++editing_; }
  void SetLabel(int index, const QString& text);
  void SetCodes(int index, const std::vector<uint8_t>& codes);

  // Each of these is one step of its own. top_left is the block's top-left key.
  void MakeBlock(int top_left, layout::Block block);
  void SplitBlock(int index);  // any key of the block
  // Empties the label of the button at label_index and the codes of its block.
  void ClearKey(int label_index);
  // Every key back to its number, no codes, no blocks; the options stay.
  void ClearAll();
  void SetBuzzer(bool on);
  void SetSpeed(int speed);  // the slider's value, 0..63

  // A table from a file: nothing to go back to, and nothing unsaved.
  void Replace(const layout::Layout& table);
  // The table has been saved: the stack is clean here.
  void MarkSaved() { undo_.setClean(); }

 signals:
  // The table changed (an edit, an undo or a redo, a file); before is what it was.
  void changed(const layout::Layout& before);

 private:
  class Step;
  // name: for a developer reading the stack; no window shows it. merges: the step joins the
  // one before it when both are of the same editing.
  void Push(const layout::Layout& after, const QString& name, bool merges);
  void Apply(const layout::Layout& table);

  std::string codepage_;
  layout::Layout table_;
  std::array<int, layout::kKeyCount> ids_{};
  QUndoStack undo_;
  int editing_ = 0;
};

}  // namespace tq780::tool
