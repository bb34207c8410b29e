// A curve of the main curve list dropped on a window as the user would: the list's drag object
// started on the curve's line, delivered to the target as drag-enter and drop events.
#pragma once

#include <QPoint>

#include <string>

class QWidget;

// False when the list shows no curve of that name or the target refuses the drag. The drop lands
// at aPosition of the target (its centre when none is given).
bool DeposeCourbeDeLaListe(QWidget* aCible, const std::string& aNomCourbe, QPoint aPosition = QPoint(-1, -1));
