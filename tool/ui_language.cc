/*
 * Turns locale names into one of the three interface languages. UiLanguageFromEnvironment picks
 * the deciding variable, splits it at colons and offers each entry to LanguageOfLocale, which cuts
 * the name into lower-case subtags and judges them. No state is kept, so every call reads the
 * environment afresh.
 */
#include "tool/ui_language.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace tq780::tool {

namespace {

// An empty text gives no parts at all, not one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// Changes ASCII letters only, so the result does not depend on the C locale in force.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

// On false, *language is left unwritten. "zh-Hant-HK" becomes the parts zh, hant, hk.
bool LanguageOfLocale(const std::string& locale, UiLanguage* language) {
  // language[_territory][.codeset][@modifier], or a BCP 47 tag such as zh-Hant-HK.
  std::string name = locale.substr(0, locale.find_first_of(".@"));
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  std::vector<std::string> parts = Split(Lower(name), '_');
  if (parts.empty()) return false;
  if (parts[0] == "en") {
    *language = UiLanguage::kEnglish;
    return true;
  }
  if (parts[0] != "zh") return false;
  // A script subtag says it outright; otherwise the regions that write Traditional.
  bool traditional = false;
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    // Ends the search, so that in zh_Hans_TW the region cannot turn the answer back to
    // Traditional.
    if (p == "hans") {
      traditional = false;
      break;
    }
    if (p == "hant" || p == "tw" || p == "hk" || p == "mo") traditional = true;
  }
  *language = traditional ? UiLanguage::kTraditionalChinese : UiLanguage::kSimplifiedChinese;
  return true;
}

UiLanguage UiLanguageFromEnvironment(const std::function<const char*(const char*)>& getenv_fn) {
  auto get = [&](const char* name) -> std::string {
    const char* value = getenv_fn ? getenv_fn(name) : std::getenv(name);
    return value ? value : "";
  };
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = get(variable);
    if (value.empty()) continue;
    for (const std::string& entry : Split(value, ':')) {
      UiLanguage language;
      if (LanguageOfLocale(entry, &language)) return language;
    }
    // The variable was set, so it decides even without a match: LANGUAGE=fr:de gives English
    // although LANG may be zh_TW.
    return UiLanguage::kEnglish;
  }
  return UiLanguage::kEnglish;
}

}  // namespace tq780::tool
