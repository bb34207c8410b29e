// How the processing windows reach the graphs of the work plan: a graph frame by its GUID text.
#pragma once

#include <functional>
#include <string>

class TFrameGraphique2D;

// The graph frame of that GUID text in the work plan; nullptr when none (or no work plan).
TFrameGraphique2D* RechercheGraphique2DTraitement(const std::string& aIDF);
// Replaces the work plan's search (tests without a main window); empty restores it.
void DefinitRechercheGraphique2D(std::function<TFrameGraphique2D*(const std::string&)> recherche);
