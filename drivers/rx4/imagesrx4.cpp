/*
 * Turns Intel HEX text into a memory image with its list of segments, and hands out the bytes of a
 * named image once they match the manifest. The path on the file side runs from the manifest to
 * the image's entry, then the file, its size and its SHA-256; the caller's vector is filled only
 * after the last step. The parser works on text alone and reports a bad line by an exception,
 * while the file side returns false with a reason.
 */
#include "drivers/rx4/imagesrx4.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <sstream>

namespace {

// Largest image accepted (the bitstream is about 200 KiB, the firmware text a few tens).
constexpr std::size_t kTailleMaxImage = 4 * 1024 * 1024;

int ChiffreHexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// n hexadecimal digits at position (0-based) p of the line.
uint32_t Hexa(const std::string& ligne, std::size_t p, std::size_t n) {
    // The length is checked before any digit is read, so a line cut short raises instead of being
    // indexed past its end.
    if (p + n > ligne.size()) throw EConversionIntelHex("Ligne Intel HEX trop courte : " + ligne);
    uint32_t v = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const int c = ChiffreHexa(ligne[p + k]);
        if (c < 0) throw EConversionIntelHex("'" + ligne.substr(p, n) + "' n'est pas une valeur hexadécimale");
        // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        // Up to eight digits fit in the result; the callers ask for two or four.
        v = v * 16 + static_cast<uint32_t>(c);
    }
    return v;
}

// The record type, read as a decimal number.
int TypeEnregistrement(const std::string& ligne) {
    // The type sits at positions 7 and 8, after the mark, two length digits and four address
    // digits, hence the nine characters needed.
    if (ligne.size() < 9) throw EConversionIntelHex("Ligne Intel HEX trop courte : " + ligne);
    const char a = ligne[7], b = ligne[8];
    if (!std::isdigit(static_cast<unsigned char>(a)) || !std::isdigit(static_cast<unsigned char>(b)))
        throw EConversionIntelHex("'" + ligne.substr(7, 2) + "' n'est pas une valeur entière valide");
    return (a - '0') * 10 + (b - '0');
}

} // namespace

// Works by adding to the image it is given: segments are appended and Total grows, so a count for
// one text alone needs a freshly built image. When a line raises, what was stored before it stays.
int AnalyseIntelHex(const std::string& texte, TImageIntelHex& image) {
    std::istringstream flux(texte);
    std::string ligne;
    while (std::getline(flux, ligne)) {
        while (!ligne.empty() && (ligne.back() == '\r' || ligne.back() == ' ' || ligne.back() == '\t')) ligne.pop_back();
        if (ligne.empty()) continue;
        // Fields separated by blanks are refused rather than read at shifted positions.
        if (ligne.size() > 1 && (ligne[1] == ' ' || ligne[1] == '\t'))
            throw EConversionIntelHex("Ligne Intel HEX à champs séparés refusée : " + ligne);
        const int type = TypeEnregistrement(ligne);
        if (type == 1) return static_cast<int>(image.Total);
        // Only type 0 stores data. Other types are passed over, so an address is just the four
        // digits of its own record.
        if (type != 0) continue;
        const uint32_t n = Hexa(ligne, 1, 2);
        const uint32_t adresse = Hexa(ligne, 3, 4);
        // Byte k starts at position 9 + 2k, so byte 2 is at 13. The highest index is 65535 + 254 =
        // 65789, inside the 131072 bytes the constructor gives the buffer.
        for (uint32_t k = 0; k < n; ++k) image.Tampon[adresse + k] = static_cast<uint8_t>(Hexa(ligne, 9 + 2 * k, 2));
        TSegmentFirmware* dernier = image.Segments.empty() ? nullptr : &image.Segments.back();
        // A record extends the last segment only when it starts exactly where that one ends: 16
        // bytes at 0x100 followed by a record at 0x110 make one segment of 32. A gap, a step back
        // or a total above TAILLE_MAX_SEGMENT opens a new one.
        if (dernier && dernier->Adresse + dernier->Longueur == adresse && dernier->Longueur + n <= TAILLE_MAX_SEGMENT)
            dernier->Longueur += n;
        else
            image.Segments.push_back({adresse, n});
        image.Total += n;
    }
    return 0;
}

std::string Sha256Hexa(const std::vector<uint8_t>& octets) {
    unsigned char h[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(h, octets.data(), octets.size());
    static const char* chiffres = "0123456789abcdef";
    std::string r;
    // The high half of each byte comes first: 0xA5 gives "a5". Lire relies on the lower case when
    // it compares.
    for (unsigned char c : h) {
        r += chiffres[c >> 4];
        r += chiffres[c & 15];
    }
    return r;
}

namespace {

// Reads a regular file of at most kTailleMaxImage bytes.
bool LireFichier(const std::string& chemin, std::vector<uint8_t>& octets, std::string& raison) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link; that case
    // gets the same reason as a missing file.
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        raison = "Fichier absent : " + chemin;
        return false;
    }
    struct stat st {};
    // The checks use the open descriptor, not the path, so they concern the very file that is read
    // below.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kTailleMaxImage) {
        ::close(fd);
        raison = "Fichier invalide ou trop grand : " + chemin;
        return false;
    }
    octets.resize(static_cast<std::size_t>(st.st_size));
    std::size_t lu = 0;
    // A read may return fewer bytes than asked, so it is repeated from where it stopped. End of
    // file or an error leaves the loop, and the count check after it catches the shortfall.
    while (lu < octets.size()) {
        const ssize_t r = ::read(fd, octets.data() + lu, octets.size() - lu);
        if (r <= 0) break;
        lu += static_cast<std::size_t>(r);
    }
    ::close(fd);
    if (lu != octets.size()) {
        raison = "Lecture impossible : " + chemin;
        return false;
    }
    return true;
}

} // namespace

// The output is emptied first and filled last, so a false result leaves it empty.
bool TImagesRX4::Lire(const std::string& nom, std::vector<uint8_t>& octets, std::string& raison) const {
    octets.clear();
    std::vector<uint8_t> manifeste;
    if (fDossier.empty() || !LireFichier(fDossier + "/" + NOM_MANIFESTE_RX4, manifeste, raison)) {
        raison = "Images du boîtier RX4 non installées (" + (fDossier.empty() ? std::string("aucun dossier") : fDossier) + ")";
        return false;
    }
    std::istringstream lignes(std::string(manifeste.begin(), manifeste.end()));
    std::string ligne;
    while (std::getline(lignes, ligne)) {
        if (ligne.empty() || ligne[0] == '#') continue;
        std::istringstream champs(ligne);
        std::string n, empreinte;
        long long taille = -1;
        // An entry with a missing field or an unreadable size is skipped like another image's. The
        // first complete entry with the right name decides; a later duplicate is not looked at.
        if (!(champs >> n >> taille >> empreinte) || n != nom) continue;
        std::vector<uint8_t> lus;
        if (!LireFichier(fDossier + "/" + nom, lus, raison)) return false;
        // The sign is tested before the cast, which would turn a negative size into a huge one.
        if (taille < 0 || static_cast<std::size_t>(taille) != lus.size()) {
            raison = "Taille de l'image " + nom + " différente du manifeste";
            return false;
        }
        // The manifest may give the digest in upper case, whereas Sha256Hexa yields lower case.
        for (char& c : empreinte) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (Sha256Hexa(lus) != empreinte) {
            raison = "Empreinte SHA-256 de l'image " + nom + " différente du manifeste";
            return false;
        }
        octets = std::move(lus);
        return true;
    }
    raison = "Image " + nom + " absente du manifeste";
    return false;
}

// Each image is read and hashed in full through Lire, and the bytes are then dropped. The first
// failure ends the loop, with its reason in place.
bool TImagesRX4::Verifier(std::string& raison) const {
    std::vector<uint8_t> octets;
    for (const char* nom : {NOM_IMAGE_CHARGEUR_RX4, NOM_IMAGE_FIRMWARE_RX4, NOM_IMAGE_FPGA_RX4})
        if (!Lire(nom, octets, raison)) return false;
    return true;
}
