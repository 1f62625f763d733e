// The simulated keyboard's journal: records after a true header either are refused and change
// nothing, or give a memory the state file can hold, which reads back the same from it.
#include "device/sim_journal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq780::sim;
  namespace fz = tq780::fuzz;
  fz::ScratchDir();
  static const std::string stateText = StateText(NewKeyboardMemory());
  static const std::string header = [] {
    fz::WriteFile("base.json", stateText);
    JournalWriter writer(JournalPath("base.json"));
    std::string error;
    FUZZ_CHECK(writer.Start(stateText, "base.json", &error));
    writer.Stop();
    return fz::ReadFile(JournalPath("base.json"));
  }();
  const std::string journal = header + std::string(fz::AsText(data, size));
  Memory memory = NewKeyboardMemory();
  std::string wrong;
  const auto applied = ApplyJournal(journal, stateText, memory, &wrong);
  if (!applied) {
    FUZZ_CHECK(!wrong.empty());
    FUZZ_CHECK(memory == NewKeyboardMemory());
    return 0;
  }
  fz::WriteFile("state.json", StateText(memory));
  std::string error;
  const auto again = LoadMemory("state.json", &error);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == memory);
  return 0;
}
