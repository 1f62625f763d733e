/*
 * Turns a menu answer into a type number and a COD file name through one table, and loads that
 * file's character table through ReadCodFile.
 */
#include "keyboard/keyboard_types.h"

#include "keyboard/data_files.h"
#include "protocol/frames.h"

namespace tq780::keyboard {
namespace {

struct KeyboardTypeChoice {
  int number;
  const char* file;
};

// Menu answers 1..4.
constexpr KeyboardTypeChoice kChoices[kKeyboardTypeChoices] = {
    {kTypeUs, kUsCodFile},
    {kTypeGr, "TQ780-GR.COD"},
    {kTypeFr, "TQ780-FR.COD"},
    {kTypeSp, "TQ780-SP.COD"},
};

}  // namespace

// `choice` must be 1..4, as nothing here checks it: answer 1 reads row 0, answer 4 row 3.
int KeyboardTypeNumber(int choice) { return kChoices[choice - 1].number; }
const char* KeyboardTypeFile(int choice) { return kChoices[choice - 1].file; }

bool ReadKeyboardTypeTable(int choice, const std::string& dir,
                           const std::vector<std::string>& folders, CodTable* table,
                           std::string* status, std::string* problem) {
  const char* file = KeyboardTypeFile(choice);
  // A given folder is the only one tried; `folders` is then ignored.
  const std::string path = dir.empty() ? FindDataFile(folders, file) : dir + "/" + file;
  return ReadCodFile(path, table, status, problem);
}

}  // namespace tq780::keyboard
