// The user interface language of the tool, found the way Linux programs find it.
#pragma once

#include <functional>
#include <string>

namespace tq780::tool {

enum class UiLanguage { kEnglish, kTraditionalChinese, kSimplifiedChinese };

// The table a single locale name asks for ("zh_TW.UTF-8", "zh-Hant", "de_DE", "C"), or
// nothing when no table of ours serves that language.
bool LanguageOfLocale(const std::string& locale, UiLanguage* language);

// LANGUAGE, LC_ALL, LC_MESSAGES, LANG: the first that is set and non-empty decides.
// LANGUAGE is a colon list whose first entry with a table of its own wins; a language
// without a table of its own gets English.
UiLanguage UiLanguageFromEnvironment(
    const std::function<const char*(const char*)>& getenv_fn = nullptr);

}  // namespace tq780::tool
