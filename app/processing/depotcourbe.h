// A curve of the main curve list dropped on a window as the user would: the list's drag object
// started on the curve's line, delivered to the target as drag-enter and drop events.
#pragma once

#include <string>

class QWidget;

// False when the list shows no curve of that name or the target refuses the drag.
bool DeposeCourbeDeLaListe(QWidget* aCible, const std::string& aNomCourbe);
