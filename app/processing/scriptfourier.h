// The Fourier windows' lines of the program's test script hook (see scriptpanneau.h).
#pragma once

#include <ostream>
#include <string>

// Runs the line when it is one of theirs ("fft", "synthese"); false otherwise.
bool ExecuteLigneFourier(const std::string& action, const std::string& reste, std::ostream& sortie);
