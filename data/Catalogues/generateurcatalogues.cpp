// Writes the factory lists of units (Unites/PUZ) and sensors (Capteurs/PCZ) from the tables of this
// folder, through the document library itself so that the files are exactly what it reads.
#include "core/base/texte/fctguid.h"
#include "shared/capteurs.h"
#include "shared/edition.h"
#include "shared/unites.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

// The caller owns the reference it receives through out; main hands it to a ComPtr.
extern "C" void Fct_Create(IUnknown** out);

namespace fs = std::filesystem;

namespace {
// Reads a tab-separated table in which each kept row must have exactly `colonnes` fields. Callers
// can then index the columns without checking. Blank lines and lines starting with '#' are
// skipped.
std::vector<std::vector<std::string>> Table(const fs::path& fichier, size_t colonnes) {
    std::ifstream f(fichier);
    if (!f) throw std::runtime_error("Impossible d'ouvrir " + fichier.string());
    std::vector<std::vector<std::string>> r;
    std::string l;
    // The counter also advances on skipped lines, so the number in the error message is the real
    // line of the file.
    for (int numero = 1; std::getline(f, l); ++numero) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.empty() || l[0] == '#') continue;
        std::vector<std::string> c;
        size_t d = 0;
        // Empty fields are kept, so the columns stay aligned: "a", two tabs and "b" give "a", ""
        // and "b". The text after the last tab is added once the loop ends.
        for (size_t p; (p = l.find('\t', d)) != std::string::npos; d = p + 1) c.push_back(l.substr(d, p - d));
        c.push_back(l.substr(d));
        if (c.size() != colonnes)
            throw std::runtime_error(fichier.string() + ":" + std::to_string(numero) + " : " + std::to_string(colonnes) +
                                     " colonnes attendues");
        r.push_back(std::move(c));
    }
    return r;
}

// The whole text must be a number with a decimal point, whatever the locale: "1.5" passes, while
// "1,5", "2 ", "+3" and an empty field throw.
double Reel(const std::string& t) {
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size()) throw std::runtime_error("Nombre incorrect : " + t);
    return v;
}

TGUID Guid(const std::string& t) {
    TGUID g;
    if (!TryStringToGUID(t, g)) throw std::runtime_error("Identifiant incorrect : " + t);
    return g;
}

// Files written in the scratch list folder, moved to the factory folder with its suffix.
void Deplace(const fs::path& de, const fs::path& vers, const std::string& suffixe) {
    fs::create_directories(vers);
    // Only the last extension changes: "abc.PUU" becomes "abc.PUZ". A rename cannot cross file
    // systems, which is why the scratch folder is created under the output folder.
    for (const auto& e : fs::directory_iterator(de)) fs::rename(e.path(), vers / (e.path().stem().string() + "." + suffixe));
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage : pirox_catalogues <dossier des tables> <dossier share/pirox>\n";
        return 2;
    }
    const fs::path source = argv[1], sortie = argv[2];
    const fs::path tampon = sortie / ".catalogues-tampon";
    IUnknown* brut = nullptr;
    Fct_Create(&brut);
    // Attach takes over the reference from Fct_Create without adding one. The pointer lives
    // outside the try block so that the handler can still clean the document.
    auto edition = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
    try {
        OleCheck(edition->Init(nullptr, nullptr));
        // Removes what an interrupted run may have left, and the previous lists, so that an entry
        // deleted from a table does not survive in the output.
        fs::remove_all(tampon);
        fs::remove_all(sortie / "Unites" / "PUZ");
        fs::remove_all(sortie / "Capteurs" / "PCZ");

        ComPtr<IUnites> unites;
        OleCheck(edition->Unites(unites.Put()));
        OleCheck(unites->InfoFichier((tampon / "u").string()));
        for (const auto& c : Table(source / "unites.txt", 5)) {
            ComPtr<IUnite> u;
            OleCheck(unites->NouvelleUniteUser(u.Put()));
            const TGUID g = Guid(c[0]);
            OleCheck(u->Set_IDF(g));
            OleCheck(u->Set_Nom(c[1]));
            OleCheck(u->Set_Symbole(c[2]));
            OleCheck(u->Set_Decriptif(c[3]));
            size_t d = 0;
            // Walks a comma-separated list: "3,6" gives 3 with d=0, then 6 with d=2, and d=4 ends
            // the loop. An empty column allows no prefix, and an empty item between two commas
            // makes Reel throw.
            while (d < c[4].size()) {
                size_t p = c[4].find(',', d);
                if (p == std::string::npos) p = c[4].size();
                OleCheck(u->Set_PrefixeAutorise(static_cast<int32_t>(Reel(c[4].substr(d, p - d))), WB_TRUE));
                d = p + 1;
            }
            // Writes the unit by its identifier, so it has to follow the setters that fill it.
            OleCheck(unites->EcrireUnite(g));
        }
        // Runs once the whole table is written, because it moves everything found in the folder.
        Deplace(tampon / "u" / "PUU", sortie / "Unites" / "PUZ", "PUZ");

        ComPtr<ICapteurs> capteurs;
        OleCheck(edition->Capteurs(capteurs.Put()));
        OleCheck(capteurs->InfoFichier((tampon / "c").string()));
        for (const auto& c : Table(source / "capteurs.txt", 15)) {
            ComPtr<ICapteur> k;
            OleCheck(capteurs->NouveauCapteurUser(k.Put()));
            const TGUID g = Guid(c[0]);
            OleCheck(k->Set_IDF(g));
            OleCheck(k->Set_Nom(c[1]));
            OleCheck(k->Set_Reference(c[2]));
            // The cast picks the integer overload of Set_IDF; the GUID overload was called above
            // with the sensor's identifier.
            OleCheck(k->Set_IDF(static_cast<int32_t>(Reel(c[3]))));
            OleCheck(k->Set_NomCourbe(c[4]));
            OleCheck(k->Set_UniteCourbe(c[5]));
            OleCheck(k->Set_EchelleMin(Reel(c[6])));
            OleCheck(k->Set_EchelleMax(Reel(c[7])));
            // Linear response: the formula and its inverse with the coefficients in both lists.
            OleCheck(k->Set_Formule("x*Ampli+Décalage"));
            OleCheck(k->Set_Formuleinverse("(x-Décalage)/Ampli"));
            OleCheck(k->Set_Lineaire(WB_TRUE));
            // Calls both methods through member pointers, so the two lists receive the same pairs.
            // The names must match those in the formulas. With Ampli 2 and Décalage 1, x=3 gives
            // 7, and the inverse gives (7-1)/2 = 3.
            for (auto ajoute : {&ICapteur::AjouteCoeff, &ICapteur::AjouteCoeffInverse}) {
                OleCheck((k.Get()->*ajoute)("Ampli", Reel(c[8])));
                OleCheck((k.Get()->*ajoute)("Décalage", Reel(c[9])));
            }
            // Only the exact text "1" counts as true; other text, an empty field included, gives
            // false.
            OleCheck(k->Set_Etalonnable(ToWordBool(c[10] == "1")));
            OleCheck(k->Set_virtuel(ToWordBool(c[11] == "1")));
            OleCheck(k->Set_NomOcxEtalonnage(c[12]));
            OleCheck(k->Set_IntituleMenu(c[13]));
            OleCheck(k->Set_Carte(static_cast<int32_t>(Reel(c[14]))));
            OleCheck(capteurs->EcrireCapteur(g));
        }
        Deplace(tampon / "c" / "PCU", sortie / "Capteurs" / "PCZ", "PCZ");
        // Reached on success only. After an error the scratch folder stays until the next run
        // clears it.
        fs::remove_all(tampon);
        OleCheck(edition->CleanBeforeNil());
    } catch (const std::exception& e) {
        std::cerr << "pirox_catalogues : " << e.what() << "\n";
        edition->CleanBeforeNil();
        return 1;
    }
    return 0;
}
