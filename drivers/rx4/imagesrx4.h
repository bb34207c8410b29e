// The images the RX4 box needs at each plug: the controller's firmware (Intel HEX), its external-memory
// loader (raw block for address 0) and the FPGA bitstream. They are taken only from the installation's
// data folder, each checked for size and SHA-256 against the manifest installed with them before a
// byte reaches the box.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Names of the images (files of the images folder, entries of its manifest).
inline constexpr const char* NOM_IMAGE_FIRMWARE_RX4 = "DPC";
inline constexpr const char* NOM_IMAGE_FPGA_RX4 = "DPS";
inline constexpr const char* NOM_IMAGE_CHARGEUR_RX4 = "CHARGEUR";
// The manifest: one line per image, "name size sha256-hex"; "#" starts a comment line.
inline constexpr const char* NOM_MANIFESTE_RX4 = "MANIFESTE";
// The loader is one raw block written at address 0.
inline constexpr std::size_t TAILLE_CHARGEUR_RX4 = 3456;

struct TSegmentFirmware {
    uint32_t Adresse = 0;
    uint32_t Longueur = 0;
};

// A parsed Intel HEX image: each data byte at its own address of a 128 KiB buffer.
struct TImageIntelHex {
    TImageIntelHex() : Tampon(128 * 1024, 0) {}
    std::vector<uint8_t> Tampon;
    std::vector<TSegmentFirmware> Segments;
    uint32_t Total = 0;
    const uint8_t* Donnees(const TSegmentFirmware& s) const { return Tampon.data() + s.Adresse; }
};

// A line that cannot be read (a record type that is no decimal number, fields that are not
// hexadecimal, fields separated by blanks, a line cut short).
class EConversionIntelHex : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Longest run of consecutive records merged into one segment.
inline constexpr uint32_t TAILLE_MAX_SEGMENT = 1024;

// Parses the text into the image; the total of data bytes when an end record is met, 0 without one
// (the buffer and the segments hold the data all the same). Raises EConversionIntelHex.
int AnalyseIntelHex(const std::string& texte, TImageIntelHex& image);

// Hexadecimal SHA-256 of bytes (lower case).
std::string Sha256Hexa(const std::vector<uint8_t>& octets);

class TImagesRX4 {
public:
    // The folder of the installation's images.
    explicit TImagesRX4(std::string dossier) : fDossier(std::move(dossier)) {}
    const std::string& Dossier() const { return fDossier; }
    // Reads one image, checked against the manifest; false with the reason (French) otherwise.
    bool Lire(const std::string& nom, std::vector<uint8_t>& octets, std::string& raison) const;
    // Whether the three images are there and sound; the first reason otherwise.
    bool Verifier(std::string& raison) const;

private:
    std::string fDossier;
};
