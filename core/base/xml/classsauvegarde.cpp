/*
 * Saves an object's XML to a file and loads it back, with an optional digest as trailer. Ecrire
 * takes the text from GetDataXML and appends the trailer; Lire separates the two, recomputes the
 * digest and hands the text to SetDataXML. The digest is SHA-512 over the Windows-1252 form of the
 * text, mixed with a key shared by the whole process. Writing and reading must use the same key.
 */
#include "core/base/xml/classsauvegarde.h"

#include "core/base/texte/pagecode.h"
#include "core/base/xml/erreurxml.h"
#include "core/base/xml/fichierblocs.h"
#include "core/base/xml/lowxquickrtti.h"
#include "core/base/xml/middlexquickrtti.h"

#include <mutex>
#include <sodium.h>

namespace {
struct TCle {
    std::mutex verrou;
    std::string valeur{TClassSauvegarde::CleIntegriteParDefaut};
};
TCle& Cle() {
    static TCle c;
    return c;
}

std::string EmpreinteAnsi(std::string_view ansi, std::string_view cle) {
    std::array<uint8_t, 64> h{};
    crypto_hash_sha512(h.data(), reinterpret_cast<const unsigned char*>(ansi.data()), ansi.size());
    TClassSauvegarde::AppliqueCle(h, cle);
    return TClassSauvegarde::TableauEnHexa(h.data(), h.size());
}

// The Windows-1252 bytes are hashed, so a change in Utf8VersAnsi can alter the digests of
// non-ASCII texts.
std::string EmpreinteUtf8(std::string_view texte, std::string_view cle) {
    return EmpreinteAnsi(Utf8VersAnsi(texte), cle);
}
} // namespace

const TClasseInfo& TClassSauvegarde::StaticClassInfo() {
    static const TClasseInfo info("TClassSauvegarde", &TXMLAware::StaticClassInfo(), nullptr, {});
    return info;
}

TClassSauvegarde::TClassSauvegarde() : TXMLAware(std::make_unique<TMiddleXQuickRTTI>()) {}

// The tag only selects this overload, which uses TLowXQuickRTTI in place of TMiddleXQuickRTTI.
TClassSauvegarde::TClassSauvegarde(CreateSpeed_t) : TXMLAware(std::make_unique<TLowXQuickRTTI>()) {}

// Returns a copy made under the lock, so a later SetCleIntegrite does not affect the caller.
std::string TClassSauvegarde::CleIntegrite() {
    std::lock_guard<std::mutex> l(Cle().verrou);
    return Cle().valeur;
}

void TClassSauvegarde::SetCleIntegrite(std::string cle) {
    std::lock_guard<std::mutex> l(Cle().verrou);
    Cle().valeur = std::move(cle);
}

std::string TClassSauvegarde::CalculeEmpreinte(std::string_view texte, std::string_view cle) {
    return EmpreinteUtf8(texte, cle);
}

// Hashes the stream's bytes unconverted; the result matches CalculeEmpreinte when they are the
// Windows-1252 form of the text.
std::string TClassSauvegarde::CalculeEmpreinteFlux(std::istream& flux, std::string_view cle) {
    crypto_hash_sha512_state etat;
    crypto_hash_sha512_init(&etat);
    char tampon[65536];
    while (flux) {
        flux.read(tampon, sizeof tampon);
        std::streamsize n = flux.gcount();
        if (n <= 0) break;
        crypto_hash_sha512_update(&etat, reinterpret_cast<const unsigned char*>(tampon),
                                  static_cast<size_t>(n));
    }
    std::array<uint8_t, 64> h{};
    crypto_hash_sha512_final(&etat, h.data());
    AppliqueCle(h, cle);
    return TableauEnHexa(h.data(), h.size());
}

void TClassSauvegarde::AppliqueCle(std::array<uint8_t, 64>& empreinte, std::string_view cle) {
    // Also keeps n from being 0 in the modulo below.
    if (cle.empty()) return;
    // Characters of the key as UTF-16 units, of which the low 8 bits are mixed in.
    std::string unites;
    fichierblocs::AjouteUtf16LE(unites, cle);
    size_t n = unites.size() / 2;
    for (size_t k = 0; k < empreinte.size(); ++k)
        empreinte[k] ^= static_cast<uint8_t>(unites[2 * (k % n)]);
}

// Upper case matters because Lire compares strings; 64 bytes give the 128 digits it expects.
std::string TClassSauvegarde::TableauEnHexa(const uint8_t* octets, size_t n) {
    static constexpr char chiffres[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(2 * n);
    for (size_t k = 0; k < n; ++k) {
        s += chiffres[octets[k] >> 4];
        s += chiffres[octets[k] & 0x0F];
    }
    return s;
}

std::string TClassSauvegarde::GetDataXML(const std::string& aTag) {
    BeforeGet();
    std::string xml = SaveToXML(aTag);
    AfterGet();
    return xml;
}

void TClassSauvegarde::SetDataXML(const std::string& aTag, std::string_view Value) {
    BeforeSet();
    // The space keeps "<Doc " from matching "<Document ".
    std::string ouvrante = "<" + aTag + " ";
    std::string fermante = "</" + aTag + ">";
    size_t d = Value.find(ouvrante);
    if (d == std::string_view::npos) return;
    size_t f = Value.find(fermante, d);
    // Only one of the two tags: nothing is loaded.
    if (f == std::string_view::npos) return;
    // Both tags are included; what follows them, such as a trailer, is cut off.
    LoadFromXML(aTag, Value.substr(d, f + fermante.size() - d));
    AfterSet();
}

void TClassSauvegarde::Ecrire(const std::string& aNomFichier, const std::string& aTag, bool Rewrite) {
    std::string texte = GetDataXML(aTag);
    fSignatureValide = true;
    std::string trailer;
    // 6 + 128 + 7 = 141 characters. Lire finds the digest by position, so this layout must not
    // change.
    if (fAvecSignature) trailer = "<HASH>" + EmpreinteUtf8(texte, CleIntegrite()) + "<\\HASH>";
    fichierblocs::EcritFichier(aNomFichier, {texte, trailer}, Rewrite);
}

void TClassSauvegarde::Lire(const std::string& aNomFichier, const std::string& aTag) {
    if (!fAvecSignature) {
        std::string texte;
        uint64_t taille = 0;
        bool bom = false;
        if (!fichierblocs::LitTexte(aNomFichier, texte, taille, bom) || taille < 2) return;
        if (bom) fSignatureValide = false;
        SetDataXML(aTag, texte);
        return;
    }
    std::string octets;
    if (!fichierblocs::LitFichier(aNomFichier, octets) || octets.size() < 2) return;
    // Without the UTF-16LE mark the bytes are read as Windows-1252 and no digest is looked for,
    // hence the refusal when verification is required.
    if (static_cast<unsigned char>(octets[0]) != 0xFF || static_cast<unsigned char>(octets[1]) != 0xFE) {
        if (fVerifSignatureOuverture) throw EErreurXML("Signature Invalide !!!");
        SetDataXML(aTag, AnsiVersUtf8(octets));
        return;
    }
    std::string_view texte(octets);
    texte.remove_prefix(2);
    // Drops an odd last byte, leaving whole UTF-16 units.
    texte = texte.substr(0, texte.size() & ~size_t{1});
    // Stays false for a text shorter than the trailer.
    fSignatureValide = false;
    std::string_view avant = texte;
    if (texte.size() >= 2 * LongueurTrailer) {
        std::string_view queue = texte.substr(texte.size() - 2 * LongueurTrailer);
        avant = texte.substr(0, texte.size() - 2 * LongueurTrailer);
        // Two bytes per character: skips "<HASH>", then takes the 128 digits.
        std::string recue = fichierblocs::Utf16LEVersUtf8(queue.substr(2 * 6, 2 * 128));
        fSignatureValide = recue == EmpreinteUtf8(fichierblocs::Utf16LEVersUtf8(avant), CleIntegrite());
    }
    // Thrown before SetDataXML, so a refused file loads nothing into the object.
    if (!fSignatureValide && fVerifSignatureOuverture) throw EErreurXML("Signature Invalide !!!");
    if (fSignatureValide) texte = avant;
    SetDataXML(aTag, fichierblocs::Utf16LEVersUtf8(texte));
}
