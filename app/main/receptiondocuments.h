// What the running instance does with a document name handed over by a later start, until the
// main window opens documents itself: the window comes to the front, records the name (property
// "DocumentRecu") and shows it in its status bar.
#pragma once

class QMainWindow;
class TCanalInstanceQt;

inline constexpr const char* ProprieteDocumentRecu = "DocumentRecu";

void RelieReceptionDocuments(TCanalInstanceQt& canal, QMainWindow& fenetre);
