// The set-up every window test case starts with: the control registers itself in a registry
// of the test's own folder (never the user's), no keyboard state file unless a case names
// one, and the English string table.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include "tool/string_table.h"
#include "tool/ui_language.h"

namespace tq780::tool {

// False when the folder could not be made.
inline bool SetUpToolTests(const QTemporaryDir& dir) {
  if (!dir.isValid()) return false;
  qputenv("TQ780_REGISTRY", dir.filePath("registry.json").toUtf8());
  qputenv("TQ780_SIM_STATE", "");
  InstallStringTable(UiLanguage::kEnglish);
  return true;
}

// The caption as the desktop shows it: the unsaved mark's place gives "*" or nothing.
inline QString ShownTitle(const QWidget& window) {
  QString title = window.windowTitle();
  return title.replace(QStringLiteral("[*]"),
                       window.isWindowModified() ? QStringLiteral("*") : QString());
}

}  // namespace tq780::tool
