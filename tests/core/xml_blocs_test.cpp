// Block files: byte-order mark, appended blocks, integrity trailer, 8-bit fallback, damaged files.
#include "../chemins_construction.h"
#include "core/base/texte/pagecode.h"
#include "core/base/xml/fichierblocs.h"
#include "tests/core/config_dossier.h"
#include "tests/core/xml_objets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sodium.h>
#include <sstream>

using namespace xmltest;
namespace fs = std::filesystem;

namespace {

// Each test works in its own temporary folder, prefixed "pirox-xml-".
class XmlBlocs : public DossierTemporaire {
protected:
    XmlBlocs() : DossierTemporaire("pirox-xml-") {}
    static std::string Utf16(const std::string& utf8) {
        std::string o;
        fichierblocs::AjouteUtf16LE(o, utf8);
        return o;
    }
    // The search resumes one byte after each hit, so overlapping occurrences would be counted too.
    static size_t Compte(const std::string& texte, const std::string& motif) {
        size_t n = 0;
        for (size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1))
            ++n;
        return n;
    }
};

// Binary mode keeps the bytes of the committed file as they are, with no line-end conversion.
std::string Fixture(const std::string& nom) {
    std::ifstream f(std::string(CheminSource()) + "/tests/core/data/xml/" + nom, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The exact message is compared, so an error raised for another reason fails the test as well.
void AttendSignatureInvalide(const std::function<void()>& f) {
    try {
        f();
        ADD_FAILURE() << "pas d'erreur";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Signature Invalide !!!");
    }
}

} // namespace

TEST_F(XmlBlocs, UneSeuleMarqueQuelQueSoitLeNombreDeBlocs) {
    std::string f = Chemin("blocs.xml");
    TParametreFenetre a;
    a.Top = 1;
    a.Ecrire(f, "A", false);
    a.Top = 2;
    a.Ecrire(f, "B", false);
    a.Top = 3;
    // A second block named A is appended without replacing the first, and reading "A" below gives
    // 1, the value of the first.
    a.Ecrire(f, "A", false);
    std::string octets = Octets(f);
    EXPECT_EQ(octets.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(Compte(octets, "\xFF\xFE"), 1u);
    std::string texte = Texte(f);
    // 30 characters: the opening tag takes 28 and its CR LF 2.
    EXPECT_EQ(texte.substr(0, 30), "<A TYPE=\"TParametreFenetre\">\r\n");
    EXPECT_EQ(Compte(texte, "<A TYPE"), 2u);
    TParametreFenetre l;
    l.Lire(f, "A");
    EXPECT_EQ(l.Top, 1);
    l.Lire(f, "B");
    EXPECT_EQ(l.Top, 2);
    // Rewrite starts the file again.
    a.Ecrire(f, "C", true);
    EXPECT_EQ(Texte(f), a.GetDataXML("C"));
}

TEST_F(XmlBlocs, GrandBlocLuParMorceaux) {
    // Over a megabyte of text with characters of every UTF-16 length, cut across the reading pieces.
    std::string f = Chemin("grand.xml");
    TParametreFenetre a;
    for (int k = 0; a.Data.size() < 3000000; ++k)
        a.Data += k % 3 ? "é😀<x>" : "abc&";
    a.Ecrire(f, "F", true);
    // Read once as an unsigned object and once as a signed one with its check on opening turned
    // off: the file has no trailer, and the content must be the same both ways.
    for (bool signe : {false, true}) {
        TParametreFenetre b;
        b.SetAvecSignature(signe);
        b.SetVerifSignatureOuverture(false);
        b.Lire(f, "F");
        EXPECT_EQ(b.Data, a.Data);
    }
}

TEST_F(XmlBlocs, FichierVideExistant) {
    std::string f = Chemin("vide.xml");
    Ecrit(f, "");
    TParametreFenetre a;
    a.Ecrire(f, "A", false);
    // Appending to an empty file still has to write the byte-order mark first.
    EXPECT_EQ(Octets(f), "\xFF\xFE" + Utf16(a.GetDataXML("A")));
}

TEST_F(XmlBlocs, SignatureValideEtAlgorithme) {
    std::string f = Chemin("signe.xml");
    TObjetTest a;
    a.Remplit();
    a.SetAvecSignature(true);
    a.Ecrire(f, "CONFIGURATION", true);
    EXPECT_TRUE(a.SignatureValide());

    // The trailer, checked against a digest computed here from its definition.
    std::string texte = Texte(f);
    // The trailer is 141 characters: 6 for the opening tag, 128 hexadecimal digits for the 64
    // bytes of SHA-512, and 7 for the closing tag.
    ASSERT_GT(texte.size(), 141u);
    std::string corps = texte.substr(0, texte.size() - 141);
    std::string trailer = texte.substr(texte.size() - 141);
    EXPECT_EQ(corps, a.GetDataXML("CONFIGURATION"));
    // The digest covers the Windows-1252 form of the text, not the UTF-16 bytes stored in the
    // file.
    std::string ansi = Utf8VersAnsi(corps);
    EXPECT_NE(ansi.find("\xE9t\xE9"), std::string::npos); // "été" in Windows-1252
    unsigned char h[64];
    crypto_hash_sha512(h, reinterpret_cast<const unsigned char*>(ansi.data()), ansi.size());
    std::string cle(TClassSauvegarde::CleIntegriteParDefaut);
    ASSERT_EQ(cle.size(), 29u);
    char hexa[129];
    for (int k = 0; k < 64; ++k)
        snprintf(hexa + 2 * k, 3, "%02X", h[k] ^ static_cast<unsigned char>(cle[k % 29]));
    EXPECT_EQ(trailer, "<HASH>" + std::string(hexa) + "<\\HASH>");

    TObjetTest b;
    b.SetAvecSignature(true);
    b.Lire(f, "CONFIGURATION");
    EXPECT_TRUE(b.SignatureValide());
    // The text contains "<", ";" and "&", so this also shows that escaping survives a signed round
    // trip.
    EXPECT_EQ(b.Texte, "si(a<b;1;2) & co");
    EXPECT_EQ(b.Items.Count(), 2);
}

TEST_F(XmlBlocs, FichierSigneAvecLaCleParDefaut) {
    // Committed file signed with the default key: stays readable whatever the setting's history.
    std::string f = Chemin("fixture.xml");
    Ecrit(f, Fixture("signe_cle_defaut.bin"));
    TParametreFenetre p;
    p.SetAvecSignature(true);
    p.Lire(f, "FENETRE");
    EXPECT_TRUE(p.SignatureValide());
    EXPECT_EQ(p.Top, 10);
    EXPECT_EQ(p.Data, "clé");

    // Another key in the setting refuses it; back to the default, it verifies again.
    TClassSauvegarde::SetCleIntegrite("une autre cle de vingt-neuf c");
    TParametreFenetre q;
    q.SetAvecSignature(true);
    AttendSignatureInvalide([&] { q.Lire(f, "FENETRE"); });
    TClassSauvegarde::SetCleIntegrite(std::string(TClassSauvegarde::CleIntegriteParDefaut));
    q.Lire(f, "FENETRE");
    EXPECT_TRUE(q.SignatureValide());
}

TEST_F(XmlBlocs, SignatureInvalide) {
    std::string f = Chemin("signe.xml");
    TParametreFenetre a;
    a.Top = 55;
    a.SetAvecSignature(true);
    a.Ecrire(f, "F", true);
    std::string bon = Octets(f);

    struct Cas {
        const char* quoi;
        std::string octets;
    };
    std::string unCaractere = bon;
    // Offsets are in bytes of UTF-16LE: the search finds the low byte of the first "5", and
    // changing it turns 55 into 65.
    unCaractere[unCaractere.find(Utf16("55"))] = '6';
    std::string minuscules = bon;
    // From the end, 7 characters of closing tag come after 128 digits, so the digits start 135
    // characters back. Each character takes two bytes, low byte first, hence the factor and the
    // step of 2. Lower-case digits carry the same value but are refused.
    for (size_t k = bon.size() - 2 * 135; k < bon.size() - 2 * 7; k += 2)
        if (minuscules[k] >= 'A' && minuscules[k] <= 'F')
            minuscules[k] = static_cast<char>(minuscules[k] - 'A' + 'a');
    ASSERT_NE(minuscules, bon);
    // Besides the altered texts, a missing trailer, a text too short to hold one and a file
    // without a byte-order mark must all be refused alike.
    const Cas cas[] = {
        {"un caractère changé", unCaractere},
        {"chiffres en minuscules", minuscules},
        {"sans trailer", "\xFF\xFE" + Utf16(a.GetDataXML("F"))},
        {"texte plus court que le trailer", "\xFF\xFE" + Utf16("<F TYPE=\"\"></F>")},
        {"sans marque d'ordre", a.GetDataXML("F")},
    };
    for (const Cas& c : cas) {
        Ecrit(f, c.octets);
        TParametreFenetre b;
        b.Top = 1;
        b.SetAvecSignature(true);
        AttendSignatureInvalide([&] { b.Lire(f, "F"); });
        // The value set before the call must survive: a refused file changes nothing in the
        // object.
        EXPECT_EQ(b.Top, 1) << c.quoi;
        EXPECT_FALSE(b.SignatureValide()) << c.quoi;
    }

    // Without the check on opening, the edited file loads and the signature reads invalid.
    Ecrit(f, unCaractere);
    TParametreFenetre c;
    c.SetAvecSignature(true);
    c.SetVerifSignatureOuverture(false);
    c.Lire(f, "F");
    EXPECT_EQ(c.Top, 65);
    EXPECT_FALSE(c.SignatureValide());
}

TEST_F(XmlBlocs, ObjetNonSigneLitUnFichierSigne) {
    std::string f = Chemin("signe.xml");
    TParametreFenetre a;
    a.Top = 12;
    a.SetAvecSignature(true);
    a.Ecrire(f, "F", true);
    TParametreFenetre b;
    b.Ecrire(Chemin("autre.xml"), "F", true);
    // Writing leaves the flag true even for an unsigned object; reading a file it does not check
    // must then bring it down to false.
    EXPECT_TRUE(b.SignatureValide());
    b.Lire(f, "F");
    EXPECT_EQ(b.Top, 12);
    // Not checked by an unsigned object, so not known valid.
    EXPECT_FALSE(b.SignatureValide());
}

TEST_F(XmlBlocs, FichierHuitBitsWindows1252) {
    std::string f = Chemin("ansi.xml");
    // "été €" in Windows-1252, and 0x81, a byte the code page leaves undefined.
    Ecrit(f,
          "<F TYPE=\"TParametreFenetre\">\r\n <TOP>4</TOP>\r\n <DATA>\xE9t\xE9 \x80\x81</DATA>\r\n</F>\r\n");
    TParametreFenetre a;
    a.Lire(f, "F");
    EXPECT_EQ(a.Top, 4);
    // 0x80 is the euro sign in this code page. The undefined 0x81 is kept as U+0081, written C2 81
    // in UTF-8, and not dropped.
    EXPECT_EQ(a.Data, "été €\xC2\x81");
    TParametreFenetre s;
    // Without a byte-order mark the file can be read, but a signed object refuses it.
    s.SetAvecSignature(true);
    AttendSignatureInvalide([&] { s.Lire(f, "F"); });
}

TEST_F(XmlBlocs, FichiersAbsentsCourtsOuEndommages) {
    TParametreFenetre a;
    a.Top = 9;
    // An absent file is not an error: the object keeps its values.
    EXPECT_NO_THROW(a.Lire(Chemin("absent.xml"), "F"));
    std::string f = Chemin("f.xml");
    const std::string cas[] = {
        "",
        "\xFF",
        "\xFF\xFE",
        "\xFF\xFE<",
        "\xFF\xFE" + Utf16("<F TYPE=\"T\">\r\n <TOP>5"),
        "\xFF\xFE" + Utf16("<F TYPE=\"T\">\r\n <TOP>5</TOP>\r\n").substr(0, 31),
        "\xFF\xFE\x00\xD8\x00\xD8" + Utf16("<F TYPE=\"T\">"),
        "<F TYPE=\"T\"></G>",
    };
    // The same object goes through all the cases, so a value loaded by mistake from any of them
    // would show in Top.
    for (const std::string& octets : cas) {
        Ecrit(f, octets);
        EXPECT_NO_THROW(a.Lire(f, "F"));
        EXPECT_EQ(a.Top, 9);
    }
    // A folder in place of the file: a clear message, nothing loaded.
    EXPECT_THROW(a.Lire(dossier_.string(), "F"), std::exception);
    EXPECT_EQ(a.Top, 9);
}

TEST_F(XmlBlocs, EmpreintesDeBase) {
    // SHA-512("abc") from FIPS 180-2, without key.
    EXPECT_EQ(TClassSauvegarde::CalculeEmpreinte("abc", ""),
              "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
              "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F");
    std::istringstream flux("abc");
    // The key is combined by exclusive or: with the single byte 01, the lowest bit of each digest
    // byte flips, so DD AF 35 becomes DC AE 34.
    EXPECT_EQ(TClassSauvegarde::CalculeEmpreinteFlux(flux, "\x01"),
              "DCAE34A092607BBBCD407248AF21403013E7FB4F88A87FA30B9FEFE74A54D29B"
              "2093982B264EC0A937BB3D22A2FFEABC444C4522653DE90F2B9BC84EA44DA59E");
    uint8_t octets[3] = {0x00, 0xAB, 0x0F};
    // Two upper-case digits per byte, leading zeros included: 0x0F gives "0F".
    EXPECT_EQ(TClassSauvegarde::TableauEnHexa(octets, 3), "00AB0F");
    // Characters outside the code page count as "?".
    EXPECT_EQ(TClassSauvegarde::CalculeEmpreinte("Ω", ""), TClassSauvegarde::CalculeEmpreinte("?", ""));
}

TEST(XmlCodage, Utf16AllerRetour) {
    const std::string textes[] = {"", "abc", "é€Ω", "😀 x", std::string(1000, 'a') + "ü"};
    for (const std::string& t : textes) {
        std::string o;
        fichierblocs::AjouteUtf16LE(o, t);
        EXPECT_EQ(fichierblocs::Utf16LEVersUtf8(o), t);
    }
    // Fed in pieces cut anywhere, even inside a unit or between the two halves of a surrogate pair.
    std::string tout;
    fichierblocs::AjouteUtf16LE(tout, "aé😀€b");
    // With pieces of 3 bytes, the cut at byte 3 falls inside "é" and the one at byte 6 between the
    // two halves of the emoji. The decoder must carry the incomplete part over to the next call.
    for (size_t pas : {1, 2, 3, 5}) {
        fichierblocs::TDecodeurUtf16LE d;
        std::string s;
        for (size_t k = 0; k < tout.size(); k += pas)
            d.Ajoute(std::string_view(tout).substr(k, pas), s);
        // Ends the input once the last piece is in; the result is compared only after it.
        d.Termine(s);
        EXPECT_EQ(s, "aé😀€b") << pas;
    }
    std::string o;
    // The literal is split because "b" is a hexadecimal digit and would otherwise extend the \xFF
    // escape. Each invalid UTF-8 byte becomes U+FFFD.
    fichierblocs::AjouteUtf16LE(o, "a\xFF"
                                   "b\xE9");
    EXPECT_EQ(fichierblocs::Utf16LEVersUtf8(o), "a\xEF\xBF\xBD"
                                                "b\xEF\xBF\xBD");
    // The length is given because the bytes contain zeros. A low surrogate on its own becomes
    // U+FFFD, 41 00 gives "A", and the odd byte at the end yields no character.
    EXPECT_EQ(fichierblocs::Utf16LEVersUtf8(std::string("\x00\xDC\x41\x00\x42", 5)), "\xEF\xBF\xBD"
                                                                                     "A");
}
