// Windows kept in front of the others (the splash screen, the skinned dialogs) and the windows that
// must still show above them.
#pragma once

class QWidget;

// Keeps the shown or hidden window in front of the others (devant) or not, without hiding it:
// setWindowFlags would hide it, and end a modal one.
void PremierPlan(QWidget& fenetre, bool devant);

// The window kept in front (a skinned dialog) that asks for a page leaves that layer, so that the
// page opens in front of it; it keeps in front again once the user comes back to it, or when it hides.
void LaissePasserDevant(QWidget* fenetre);
