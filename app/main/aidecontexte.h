// Help on the key F1: the page of the nearest help context, from the widget that has the focus up to
// its window. A widget gives its context by one of the properties "ContexteAide", "AideContexte" or
// "HelpContext" (a number above 0).
#pragma once

class QObject;
class QWidget;

// The help context of the widget or of its nearest parent that has one; 0 when none has.
int ContexteAideDe(const QWidget* w);

// Makes F1 open the help page of the nearest context in every window of the program, through the
// main window's help; the filter lives as long as its owner.
void InstalleAideF1(QObject* proprietaire);

// Presses F1 where the user would: on that control, given the focus first; without one, on the
// focused widget of the open modal window (else of the active window, else of the main window), or on
// that window itself. False when there is no window to press it in.
bool AppuieF1(QWidget* controle = nullptr);
