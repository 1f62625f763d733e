#include "tool/key_table_model.h"

#include <QUndoCommand>
#include <utility>

#include "layout/code_page.h"
#include "layout/grid.h"
#include "layout/key_table.h"

namespace tq780::tool {

// One step: the whole table before and after it. A table is a few kilobytes, so a copy is
// the simplest way to give back exactly what was there, codes and stored labels included.
class KeyTableModel::Step : public QUndoCommand {
 public:
  Step(KeyTableModel* model, layout::Layout before, layout::Layout after, const QString& name,
       int editing)
      : QUndoCommand(name),
        model_(model),
        before_(std::move(before)),
        after_(std::move(after)),
        editing_(editing) {}

  int id() const override { return editing_ >= 0 ? 1 : -1; }
  bool mergeWith(const QUndoCommand* other) override {
    const auto* next = static_cast<const Step*>(other);
    if (next->editing_ != editing_) return false;
    after_ = next->after_;
    // Typed and taken back again: no step is left.
    setObsolete(after_ == before_);
    return true;
  }
  void redo() override { model_->Apply(after_); }
  void undo() override { model_->Apply(before_); }

 private:
  KeyTableModel* model_;
  layout::Layout before_, after_;
  int editing_;  // -1: a step that joins no other
};

namespace {

std::string LayoutFileCodePage(const std::string& name) {
  return layout::LayoutCodePage(name) ? name : "cp1252";
}

}  // namespace

KeyTableModel::KeyTableModel(const std::string& codepage, QObject* parent)
    : QObject(parent), codepage_(LayoutFileCodePage(codepage)), table_(EmptyTable(codepage_)) {
  ids_ = layout::KeyIds(table_);
  // A step keeps two tables of some 20 KB: a day's work of steps, and no more.
  undo_.setUndoLimit(1000);
}

layout::Layout KeyTableModel::EmptyTable(const std::string& codepage) {
  layout::Layout table;
  table.settings.buzzer = true;
  table.settings.delay = 0;
  table.codepage = LayoutFileCodePage(codepage);
  return table;
}

void KeyTableModel::Push(const layout::Layout& after, const QString& name, bool merges) {
  if (after == table_) return;
  undo_.push(new Step(this, table_, after, name, merges ? editing_ : -1));
}

void KeyTableModel::Apply(const layout::Layout& table) {
  const layout::Layout before = std::exchange(table_, table);
  ids_ = layout::KeyIds(table_);
  emit changed(before);
}

void KeyTableModel::SetLabel(int index, const QString& text) {
  layout::Layout after = table_;
  after.keys[static_cast<size_t>(index)].label = text.toStdString();
  Push(after, QStringLiteral("Label"), true);
}

void KeyTableModel::SetCodes(int index, const std::vector<uint8_t>& codes) {
  layout::Layout after = table_;
  after.keys[static_cast<size_t>(index)].codes = codes;
  Push(after, QStringLiteral("Recording"), true);
}

void KeyTableModel::MakeBlock(int top_left, layout::Block block) {
  layout::Layout after = table_;
  after.keys[static_cast<size_t>(top_left)].block = block;
  Push(after, QStringLiteral("Merge"), false);
}

void KeyTableModel::SplitBlock(int index) {
  const int master = BlockOf(index);
  if (master < 0) return;
  layout::Layout after = table_;
  // The block is kept on its top-left key; the master keeps the codes.
  for (int i = 0; i < layout::kKeyCount; ++i) {
    if (ids_[static_cast<size_t>(i)] == master) after.keys[static_cast<size_t>(i)].block = {};
  }
  Push(after, QStringLiteral("Split"), false);
}

void KeyTableModel::ClearKey(int label_index) {
  layout::Layout after = table_;
  after.keys[static_cast<size_t>(label_index)].label.clear();
  after.keys[static_cast<size_t>(CodeKey(label_index))].codes.clear();
  Push(after, QStringLiteral("Clear"), false);
}

void KeyTableModel::ClearAll() {
  layout::Layout after = EmptyTable(codepage_);
  after.settings = table_.settings;
  after.codepage = table_.codepage;
  Push(after, QStringLiteral("Clear all"), false);
}

void KeyTableModel::SetBuzzer(bool on) {
  layout::Layout after = table_;
  after.settings.buzzer = on;
  Push(after, QStringLiteral("Sound"), false);
}

void KeyTableModel::SetSpeed(int speed) {
  layout::Layout after = table_;
  after.settings.delay = layout::kMaxDelay - speed;
  Push(after, QStringLiteral("Speed"), false);
}

void KeyTableModel::Replace(const layout::Layout& table) {
  layout::Layout shown = table;
  // The window always has both options: a file without them gets the window's start values.
  shown.settings.buzzer = table.settings.buzzer.value_or(true);
  shown.settings.delay = table.settings.delay.value_or(0);
  // A key table read in a code page no layout file names (UTF-8) saves as one that does.
  if (!layout::LayoutCodePage(shown.codepage)) shown.codepage = codepage_;
  undo_.clear();
  Apply(shown);
}

}  // namespace tq780::tool
