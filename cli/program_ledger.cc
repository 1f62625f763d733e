/*
 * Turns what the ledger knows of a link into what a download must send, and records the download
 * afterwards. ReadLinkRecord supplies the last entry and the kept layout, OnlyChanged compares
 * that layout with the new one, and RecordDownload merges the result back for the next run. An
 * absent layout means "not known" throughout: everything is then sent.
 */
#include "cli/program_ledger.h"

#include <algorithm>

#include "keyboard/given.h"
#include "layout/files.h"
#include "layout/layout_file.h"

namespace tq780::cli {

LinkRecord ReadLinkRecord(const keyboard::Ledger& ledger, const std::string& link) {
  LinkRecord record;
  const keyboard::LedgerRead read = ledger.Read();
  record.damaged = read.damaged;
  if (!read.error.empty()) record.damaged.push_back(read.error);
  record.last = keyboard::Ledger::Last(read, link);
  // The kept layout counts only while the newest entry for the link is ok. If its file cannot be
  // read, the layout stays empty without a warning, and OnlyChanged then sends everything.
  if (record.last && record.last->ok()) {
    layout::ReadResult held = layout::ReadLayoutFile(ledger.LastLayoutPath(link));
    if (held.ok()) record.layout = std::move(held.layout);
  }
  return record;
}

std::string GivenHash(const layout::Settings& settings,
                      const std::vector<layout::KeyDownload>& steps) {
  keyboard::GivenSettings given;
  given.buzzer = settings.buzzer;
  given.delay = settings.delay;
  given.msr_sentinels = settings.msr_sentinels;
  given.msr_cr = settings.msr_cr;
  if (settings.type) given.type = layout::KeyboardTypeName(*settings.type);
  std::vector<keyboard::GivenKey> keys;
  for (const layout::KeyDownload& step : steps) keys.push_back({step.key, step.codes});
  return keyboard::Sha256Hex(keyboard::GivenText(given, keys));
}

ChangedPart OnlyChanged(const std::optional<layout::Layout>& held, const layout::Layout& layout,
                        const std::vector<layout::KeyDownload>& steps) {
  ChangedPart part;
  const layout::Settings& s = layout.settings;
  const layout::Settings none;
  const layout::Settings& h = held ? held->settings : none;
  const bool known = held.has_value();
  // A setting the layout leaves unset is not sent, whatever the keyboard holds. With delay 20
  // held, a layout giving 20 sends nothing and one giving 30 sends 30; the four tests below work
  // alike.
  if (s.buzzer && (!known || h.buzzer != s.buzzer)) {
    part.settings.buzzer = s.buzzer;
    part.settingNames.push_back("buzzer");
  }
  if (s.delay && (!known || h.delay != s.delay)) {
    part.settings.delay = s.delay;
    part.settingNames.push_back("delay");
  }
  if (s.msr_sentinels && (!known || h.msr_sentinels != s.msr_sentinels)) {
    part.settings.msr_sentinels = s.msr_sentinels;
    part.settingNames.push_back("msr-sentinels");
  }
  if (s.msr_cr && (!known || h.msr_cr != s.msr_cr)) {
    part.settings.msr_cr = s.msr_cr;
    part.settingNames.push_back("msr-cr");
  }
  if (s.type && (!known || h.type != s.type)) {
    part.settings.type = s.type;
    part.settingNames.push_back("type");
  }
  if (!known) {
    part.keys = steps;
    return part;
  }
  const std::vector<layout::KeyDownload> before = layout::DownloadAll(*held);
  for (const layout::KeyDownload& step : steps) {
    // Indexing by key needs DownloadAll to give one step per key in key order: key 17 is compared
    // with before[16].
    if (before[static_cast<std::size_t>(step.key - 1)].codes != step.codes)
      part.keys.push_back(step);
  }
  return part;
}

std::vector<std::string> RecordDownload(const keyboard::Ledger& ledger, const Download& download,
                                        const LinkRecord& before) {
  std::vector<std::string> warnings;
  keyboard::LedgerEntry entry = keyboard::NewLedgerEntry();
  entry.link = download.link;
  entry.file = download.file;
  entry.sha256 = download.sha256;
  entry.keys = download.keys;
  entry.verdict = download.verdict;
  std::string error;
  if (!ledger.Append(entry, &error)) warnings.push_back("the ledger cannot be written: " + error);
  // What the keyboard holds now, kept for --only-changed and for what the next one changes.
  std::optional<layout::Layout> holds;
  // A partial download can be merged only into a known layout; without one, or after a failure,
  // `holds` stays empty and the kept copy is dropped below.
  if (entry.ok() && download.everyKey) {
    holds = *download.layout;
  } else if (entry.ok() && before.layout) {
    holds = *before.layout;
    // After a download of keys 3 and 5, the other 82 keep what `before` had.
    for (const int key : download.keys) holds->key(key) = download.layout->key(key);
    const layout::Settings& s = download.layout->settings;
    if (s.buzzer) holds->settings.buzzer = s.buzzer;
    if (s.delay) holds->settings.delay = s.delay;
    if (s.msr_sentinels) holds->settings.msr_sentinels = s.msr_sentinels;
    if (s.msr_cr) holds->settings.msr_cr = s.msr_cr;
    if (s.type) holds->settings.type = s.type;
  }
  if (!holds) {
    ledger.ForgetLastLayout(download.link);
  } else if (!ledger.SaveLastLayout(download.link, layout::WriteLayoutText(*holds), &error)) {
    // An older copy left here would make the next --only-changed skip keys by outdated contents.
    ledger.ForgetLastLayout(download.link);
    warnings.push_back("the copy of the last layout cannot be written: " + error);
  }
  return warnings;
}

}  // namespace tq780::cli
