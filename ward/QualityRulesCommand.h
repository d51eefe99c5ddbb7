#pragma once
#include <QStringList>

// quillcase-ward set-quality-rules <connection> <quality.conf>: keeps the ward's one shared copy
// of the record-quality rules file on its server, after checking it as the program would (a file
// it would refuse is refused here, with its line and the reason). An empty file removes the
// shared copy; every desktop then reads its own data folder's file again.
namespace wardquality {

inline const QString command = QStringLiteral("set-quality-rules");
// The arguments after the command; returns the exit status.
int run(const QStringList &arguments);

} // namespace wardquality
