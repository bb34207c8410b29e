// The program-wide table of present serial ports. Ports are listed from /sys/class/tty (ttyS*,
// ttyUSB*, ttyACM*, each only when a real device stands behind it), then the device paths of the
// settings file "ports-serie.txt" of the options folder (one path a line; pseudo-terminals of the
// simulated instruments). They are numbered COM1, COM2, ... in that stable order and the
// number -> path mapping is published to the drivers (PiroxSetPortsCOM).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using TPortCom_Dispo = std::vector<int32_t>;

// The port table.
extern int32_t NbPortCOM;
extern TPortCom_Dispo PortCom_Dispo;
extern std::vector<std::string> NomPortCOM;
// "COM%d" lines separated by a carriage return (none after the last).
extern std::string TextePortCOM;

// Where the ports are looked for (tests point them at folders of their own).
struct TContextePortsCOM {
    std::string RacineSys = "/sys/class/tty";
    std::string RacineDev = "/dev";
    // Settings file of additional device paths; empty: the options folder's "ports-serie.txt".
    std::string FichierSupplementaires;
};
TContextePortsCOM& ContextePortsCOM();

struct TPortSysteme {
    std::string Chemin;      // "/dev/ttyUSB0"
    std::string NomConvivial; // "ttyUSB0 (FT232R USB UART)"
};
// The present ports in table order.
std::vector<TPortSysteme> PortsSysteme();

// One line "COMn: = friendly name" per present port, or nothing when there is none; publishes the
// number -> path mapping when there is one.
std::optional<std::vector<std::string>> ListerPortsCOM();
// Refreshes the table from such lines; lines not beginning with "COM" are skipped; nothing leaves the
// table as it was.
void EnumererPortsCOMDepuis(const std::optional<std::vector<std::string>>& lignes);
void EnumererPortsCOM();
// Empties the table (end of the program, tests).
void ViderPortsCOM();
