// The pictures of the window: its icon and those of the graphical buttons.
#pragma once

#include <QIcon>

class QStyle;

namespace tq780::tool {

QIcon WindowIcon();

enum class Picture { kLoad, kSave, kClear, kCapture, kDownload, kTest };
QIcon ButtonPicture(Picture picture, const QStyle* style);

}  // namespace tq780::tool
