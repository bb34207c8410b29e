// The Q7 link with the flash and calibration transfers: the firmware image read to a text file and
// written back block by block with a read-back check, and the calibration record written and
// verified.
#pragma once

#include "drivers/usb/q7.h"

#include <iosfwd>
#include <string>

// Firmware image: 94 blocks of 512 bytes, 16 lines of 64 hex digits + CR LF per block.
inline constexpr int Q7_FIRMWARE_BLOCS = 94;
inline constexpr int Q7_FIRMWARE_TAILLE_BLOC = 512;
inline constexpr int Q7_FIRMWARE_LIGNES_PAR_BLOC = 16;
inline constexpr int Q7_FIRMWARE_LIGNE = 66;

// Raises the error naming what is wrong when the text is not a whole firmware image (94 blocks of 16
// lines of 64 hex digits and CR LF); nothing is sent to the box.
void VerifierImageFirmware(const std::string& image);

class TQ7_Ex : public TQ7 {
public:
    // Writes the image of the file into the box's flash. The whole file is checked before anything
    // is sent; the answer is the number of blocks that did not read back identical (all the remaining
    // ones once the box stops taking or returning a block).
    int FileToFirmware(const std::string& aNomFichier);
    // The same with the image text itself (checked first in the same way).
    int ImageToFirmware(const std::string& image);
    // Reads the box's flash into an image file (replaced). A block that does not come whole raises an
    // error and leaves no partial file.
    void FirmwareToFile(const std::string& aNomFichier);
    // True when the record read back equals the record sent.
    bool WriteCalibration(const TCalibrageQ7& aInfoDeCalibration);

    // Progress of the image transfers (the standard output unless changed).
    std::ostream* SortieProgression;

    TQ7_Ex();

private:
    bool EcrireBloc512(const std::string& texte);
};

// Starts a program with one argument and waits for its end: its exit code, 0 when it cannot be
// started (or the command line exceeds 255 characters).
int LancerEtAttendre(const std::string& programme, const std::string& argument, int modeAffichage);
