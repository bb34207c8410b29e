// The Q7 box's firmware update: the image carried at the end of the tool's own executable, the box
// identified over the Q7 link, versions and identities compared, and the image written block by
// block, with its outcome told on the console.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

// The trailer after the image: version (4 characters), identity (64 bytes padded with 0xA4) and the
// image's length (signed 64-bit little-endian).
inline constexpr size_t kTailleTrailerFirmware = 76;
inline constexpr size_t kTailleIdentiteFirmware = 64;
inline constexpr unsigned char kRemplissageIdentite = 0xA4;

struct TFirmwareJoint {
    std::string Image;
    std::string Version;
    std::string Identite; // padding removed
};

// An error that ends the tool with its text alone (no outcome, no prompt).
class EErreurMiseAJour : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The image joined to an executable file; raises EErreurMiseAJour "Aucun firmware joint a ce
// programme" when the file ends with no valid trailer, and the image's own error when the image is
// not a whole firmware image.
TFirmwareJoint LireFirmwareJoint(const std::string& executable);
// Writes `outil` followed by the image and its trailer into `sortie` (made executable).
void JoindreFirmware(const std::string& outil, const std::string& image, const std::string& version,
                     const std::string& identite, const std::string& sortie);

// The parts of a version text, whole numbers joined by points (compared part by part: "3.10" comes
// after "3.9"): "A" or "a" read as "0" (a box's "3.1A" is 3.10), "," as a point; raises
// EErreurMiseAJour "Version de firmware illisible : ..." for any other form ("1e99", "3.1.x").
std::vector<uint32_t> VersionMiseAJour(const std::string& texte);

// The refusal of a joined firmware that names no box model.
inline constexpr const char* kIdentiteAbsente =
    "Firmware joint sans identite de centrale : mise a jour refusee";

// One run over the link as installed (the FTDI source chosen by the caller): identification,
// comparison, transfer or refusal, outcome, then the prompt answered by a line of `entree` or its
// end. The answer is the exit code: 0 after a success or a refusal, 1 after a failed update. An
// EErreurMiseAJour (a firmware with no identity or an unreadable version, refused before the box is
// opened; any error of the link) is left to the caller.
int MiseAJourQ7(const TFirmwareJoint& firmware, bool force, std::ostream& sortie, std::istream& entree);

// The whole tool: the image read from `executable`, the "force" argument, the run, and an unexpected
// error written alone with exit code 1.
int ProgrammeMiseAJour(int argc, const char* const* argv, const std::string& executable,
                       std::ostream& sortie, std::istream& entree);
