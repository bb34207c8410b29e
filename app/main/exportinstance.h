// The document's curves sent to another running instance of the program, and the export to the
// companion program, whose link is registered by its own unit.
#pragma once

#include "core/program/instances/courbespirox.h"

#include <functional>
#include <string>

class TBroadCast;
struct ICourbes2D;
struct IEdition;

// Every curve of the document (empty ones included): names, unit identifiers and values.
TCourbes_Pirox CourbesPourInstance(ICourbes2D& courbes);
// Sends them as one curve block to the instance named; false when it could not be sent.
bool ExporteVersInstance(ICourbes2D& courbes, TBroadCast& diffuseur, const std::string& nomDestinataire);

// The export to the companion program: document, program name, naming mode, prefix, column
// names (one a line) and unit identifiers (one a line). Set by the companion link; unset, the
// menu item is not available.
using TExporteVersCorvalin = std::function<void(IEdition* document, const std::string& nomLogiciel, int mode,
                                                const std::string& prefixe, const std::string& listeNoms,
                                                const std::string& listeUnites)>;
void EnregistreExporteVersCorvalin(TExporteVersCorvalin f);
const TExporteVersCorvalin& ExporteVersCorvalin();

// The companion link for the program's life, on its socket in the private folder: the export above
// and "Executer Corvalin", which starts the companion registered in the system settings file unless
// it runs already.
void InstalleLienCorvalin(const std::string& repertoirePrive, const std::string& fichierSysteme);
