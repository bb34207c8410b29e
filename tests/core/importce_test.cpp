// Opening the sibling program's curve files into a real document: curves, ranges, colours,
// markers, the template's abscissa and graph placement, and the GPS files.
#include "core/base/texte/fctguid.h"
#include "core/program/chargeinterface.h"
#include "core/program/fichiersce/courbesce.h"
#include "core/program/fichiersce/importce.h"
#include "demarrage_processus.h"
#include "document_charge.h"
#include "fichiersce_ecriture.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/marqueurs.h"
#include "shared/safecall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <tuple>

namespace {
using TMessage = std::tuple<int32_t, int32_t, std::string, int32_t>;

// Runs the import against a real document while the context's callbacks only record: notifications
// go to messages in order of arrival, and window arrangements are counted in mosaiques.
class ImportCE : public DocumentCharge {
protected:
    void SetUp() override {
        DocumentCharge::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before going on with a half-built document.
        if (HasFatalFailure()) return;
        contexte.IDFGraphiques = {"{G1}", "{G2}", "{G3}", "{G4}"};
        // Reads the field at the time of the call, so a test can change visibles after SetUp, as
        // the placement cases do.
        contexte.GraphiquesVisibles = [this] { return visibles; };
        contexte.Avertir = [this](int32_t p1, int32_t p2, const std::string& p3, int32_t type) {
            messages.emplace_back(p1, p2, p3, type);
        };
        contexte.Mosaique = [this] { ++mosaiques; };
    }
    // Each call with the default name overwrites the previous file. The temporary stream is closed
    // at the end of its statement, so the file is complete before the path is returned.
    std::string Ecrit(const std::string& texte, const std::string& nom = "c.kce") {
        const std::string chemin = dossier / nom;
        std::ofstream(chemin, std::ios::binary) << texte;
        return chemin;
    }
    int32_t NbCourbes() {
        int32_t n = 0;
        OleCheck(courbes->Get_NbElement(&n));
        return n;
    }
    ComPtr<ICourbe2D> Courbe(int32_t i) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->Get_Courbe(i, c.Put()));
        return c;
    }
    static ComPtr<ICourbe1D> Variable(ICourbe2D& c, bool abscisse) {
        ComPtr<ICourbe1D> v;
        OleCheck(abscisse ? c.Get_X(v.Put()) : c.Get_Y(v.Put()));
        return v;
    }
    static std::vector<double> Valeurs(ICourbe1D& v) {
        int32_t n = 0;
        OleCheck(v.Get_NbData(&n));
        std::vector<double> r(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) OleCheck(v.Get_Valeur(i, &r[static_cast<size_t>(i)]));
        return r;
    }
    // Takes the getter as a member pointer, so that name and unit share one checked read.
    static std::string Texte(ICourbe1D& v, HRESULT (ICourbe1D::*lit)(std::string*) noexcept) {
        std::string t;
        OleCheck((v.*lit)(&t));
        return t;
    }
    // Identifiers are compared as text because the notifications carry them in that form.
    std::string IDF(int32_t i) {
        TGUID g;
        OleCheck(Courbe(i)->Get_IDF(&g));
        return GUIDToString(g);
    }

    TDossierTemporaire dossier;
    TContexteImportCE contexte;
    int visibles = 2;
    int mosaiques = 0;
    std::vector<TMessage> messages;
};
} // namespace

TEST_F(ImportCE, CourbesValeursPlagesEtMarqueurs) {
    ecriturece::TFichierCE f;
    // Curves 0 and 2 are active. The markers are in milliseconds, with ";" between times and "/"
    // between recordings: 1200 becomes Acq1_M1 at 1.2 s and 800 becomes Acq2_M1 at 0.8 s.
    f.General("1", "0", "1", "0", "1200;3500/800");
    // Three recordings, each an abscissa list and an ordinate list: one complete, one without
    // abscissas, one with an ordinate missing. With the single recording of curve 2 they make the
    // four curves expected. The ordinates are stored doubled, since Ampli_Unite is 2.
    f.Courbe(0, "U", "V", {{{0, 0.5, 1, 1.5}, {2, 4, 6, 8}}, {{}, {1, 2}}, {{3, 4, 5}, {7, 8}}},
             {{"Ampli_Unite", "2"}, {"Couleur", "16711680"}, {"IDFCapteur", "824"}, {"MinY_0", "-5000000"},
              {"MaxY_0", "5000000"}, {"Guid_Unite", "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}"}});
    f.Courbe(2, "I", "A", {{{0, 1}, {NaNPirox, 3}}});
    f.Section("Affichage").Cle("Fenetre_0", "0");
    LireFichierKCE(*edition, Ecrit(f.Texte()), contexte);

    ASSERT_EQ(NbCourbes(), 4) << "one curve per recording of each present curve";
    ComPtr<ICourbe1D> y0 = Variable(*Courbe(0), false), x0 = Variable(*Courbe(0), true);
    EXPECT_EQ(Texte(*y0, &ICourbe1D::Get_Nom), "U");
    EXPECT_EQ(Texte(*x0, &ICourbe1D::Get_Nom), "Temps_");
    EXPECT_EQ(Texte(*y0, &ICourbe1D::Get_Unite), "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}");
    EXPECT_EQ(Texte(*x0, &ICourbe1D::Get_Unite), GuidUniteTemps);
    EXPECT_EQ(Valeurs(*y0), (std::vector<double>{1, 2, 3, 4})) << "divided by Ampli_Unite";
    EXPECT_EQ(Valeurs(*x0), (std::vector<double>{0, 0.5, 1, 1.5}));
    double v = 0;
    OleCheck(y0->Get_MinPlageCapteur(&v));
    EXPECT_DOUBLE_EQ(v, -5) << "sensor 824 keeps its range in millionths";
    OleCheck(y0->Get_MaxPlageCapteur(&v));
    EXPECT_DOUBLE_EQ(v, 5);
    // The time axis has no range keys here; its maximum is the last time, 1.5.
    OleCheck(x0->Get_MaxPlageCapteur(&v));
    EXPECT_EQ(v, 1.5);
    TColor couleur = 0;
    OleCheck(y0->Get_Couleur(&couleur));
    EXPECT_EQ(couleur, 0xFF0000u);
    // No abscissa values, then fewer ordinates than abscissas: the smaller count of points.
    EXPECT_EQ(Valeurs(*Variable(*Courbe(1), false)).size(), 0u);
    EXPECT_EQ(Valeurs(*Variable(*Courbe(2), false)), (std::vector<double>{3.5, 4}));
    // The abscissa 5 has no ordinate and is dropped.
    EXPECT_EQ(Valeurs(*Variable(*Courbe(2), true)), (std::vector<double>{3, 4}));
    const std::vector<double> i = Valeurs(*Variable(*Courbe(3), false));
    ASSERT_EQ(i.size(), 2u);
    // NaN differs from itself, so comparing whole vectors would fail here.
    EXPECT_TRUE(std::isnan(i[0]));

    ComPtr<IMarqueurs> marqueurs;
    OleCheck(edition->Marqueurs(marqueurs.Put()));
    // Only the marker of the last group is to be shown; those of the first are created but hidden.
    const std::tuple<const char*, double, bool> attendus[] = {
        {"Acq1_M1", 1.2, false}, {"Acq1_M2", 3.5, false}, {"Acq2_M1", 0.8, true}};
    int32_t nb = 0;
    OleCheck(marqueurs->Get_NbElement(&nb));
    ASSERT_EQ(nb, 3);
    for (int32_t k = 0; k < 3; ++k) {
        ComPtr<IMarqueur> m;
        OleCheck(marqueurs->Get_Marqueur(k, m.Put()));
        const auto [nom, temps, montre] = attendus[k];
        std::string n;
        OleCheck(m->Get_Nom(&n));
        EXPECT_EQ(n, nom);
        double t = 0;
        OleCheck(m->Get_Temps(&t));
        EXPECT_DOUBLE_EQ(t, temps);
        // {G4} lies beyond the two graphs reported visible, yet a marker's display is the same
        // there.
        for (const char* g : {"{G1}", "{G4}"}) {
            WordBool affiche = 0;
            OleCheck(m->AfficheSurGraphique(g, &affiche));
            EXPECT_EQ(affiche != 0, montre) << nom << " " << g;
        }
    }
    // Curve 0 in slot 0: its last recording goes to graph 1, fitted to the sensor range.
    EXPECT_EQ(messages, (std::vector<TMessage>{{1, 888, IDF(2), 24}}));
    // The windows are arranged once for the file, not once per curve.
    EXPECT_EQ(mosaiques, 1);
}

TEST_F(ImportCE, PlacementSurLesGraphiques) {
    struct Cas {
        std::vector<std::pair<std::string, std::string>> gabarit;
        int visibles;
        // Slot messages: curve index (in the file), window parameter, type.
        std::vector<std::tuple<int, int32_t, int32_t>> attendus;
    };
    // Slots 0 and 1 belong to the first graph, slots 2 and 3 to the second. The first curve placed
    // on a graph is sent with type 24 and the next with 25. With one visible graph, slot 2 gets
    // window -1 instead of 2 but keeps its type.
    const Cas cas[] = {
        {{{"Fenetre_0", "0"}, {"Fenetre_1", "1"}, {"Fenetre_2", "2"}}, 2, {{0, 1, 24}, {1, 1, 25}, {2, 2, 24}}},
        {{{"Fenetre_0", "0"}, {"Fenetre_1", "1"}, {"Fenetre_2", "2"}}, 1, {{0, 1, 24}, {1, 1, 25}, {2, -1, 24}}},
        {{{"Fenetre_0", "0"}, {"Fenetre_1", "1"}, {"Fenetre_2", "2"}}, 0, {{0, -1, 24}, {1, -1, 25}, {2, -1, 24}}},
        // Only the second graph is used: it becomes the first window.
        {{{"Fenetre_2", "1"}, {"Fenetre_3", "2"}}, 1, {{1, 1, 24}, {2, 1, 25}}},
        // A slot naming a curve out of use, or no curve, counts for nothing.
        {{{"Fenetre_0", "1"}, {"Fenetre_1", "0"}, {"Actif_1", "0"}}, 2, {{0, 1, 24}}},
        {{{"Fenetre_0", "3"}, {"Fenetre_1", "7"}}, 2, {}},
        {{}, 2, {}},
    };
    for (const Cas& c : cas) {
        // All cases share one document: without emptying it and the messages, curves and
        // notifications of the previous case would be counted again.
        OleCheck(courbes->Vider());
        messages.clear();
        visibles = c.visibles;
        ecriturece::TFichierCE f;
        f.General("1", "1", "1", "0", "");
        for (int j = 0; j < 3; ++j) f.Courbe(j, "C" + std::to_string(j), "", {{{0, 1}, {2, 3}}});
        f.Section("Affichage");
        f.Section("Capteurs");
        // rfind with position 0 is a test for a prefix: keys starting with Actif go to the
        // sensors' section, the others to the display's.
        for (const auto& [cle, valeur] : c.gabarit) f.Section(cle.rfind("Actif", 0) == 0 ? "Capteurs" : "Affichage").Cle(cle, valeur);
        LireFichierKCE(*edition, Ecrit(f.Texte()), contexte);
        // The template only affects placement: a curve marked out of use is still imported.
        ASSERT_EQ(NbCourbes(), 3);
        std::vector<TMessage> attendus;
        // Identifiers exist only once the curves are made, so the expected messages are built
        // after the import. With one recording per curve, the index in the file is also the index
        // in the document.
        for (auto [j, p1, type] : c.attendus) attendus.emplace_back(p1, 888, IDF(j), type);
        EXPECT_EQ(messages, attendus) << "case " << (&c - cas);
    }
}

TEST_F(ImportCE, AbscissePasAPasEtFichierEndommage) {
    ecriturece::TFichierCE f;
    f.General("1", "1", "0", "0", "");
    f.Courbe(0, "pH", "", {{{1, 2}, {7, 8}}});
    // The ordinates of this second curve are not hexadecimal, which makes it the damaged one.
    f.Courbe(1, "T", "", {{{1}, {1}}}, {{"DataY0_0", "nothex!!nothex!!"}});
    // In step mode the abscissa takes its name, unit and scale from this section. The factor is
    // read with a decimal comma: 1 and 2 times 0,5 give 0.5 and 1.
    f.Section("PASAPAS").Cle("Actif", "1").Cle("NomAbscisse", "Volume").Cle("FacteurAbscisse", "0,5");
    f.Cle("GuidAbscisse", "{0B40F490-1268-4841-8022-0945716C5EA8}");
    EXPECT_THROW(LireFichierKCE(*edition, Ecrit(f.Texte()), contexte), EFichierCE);
    ASSERT_EQ(NbCourbes(), 1) << "the curve made before the damaged one stays";
    ComPtr<ICourbe1D> x = Variable(*Courbe(0), true);
    EXPECT_EQ(Texte(*x, &ICourbe1D::Get_Nom), "Volume");
    EXPECT_EQ(Texte(*x, &ICourbe1D::Get_Unite), "{0B40F490-1268-4841-8022-0945716C5EA8}");
    EXPECT_EQ(Valeurs(*x), (std::vector<double>{0.5, 1}));

    // A bad abscissa identifier or marker refuses the file before any curve is made.
    OleCheck(courbes->Vider());
    // The first text has a marker that is not a number, the second an abscissa identifier that is
    // not a GUID.
    for (const char* texte : {"[General]\nCourbe_Acvite_0=1\nMarqueur=12;x\n[Courbe_0]\nNbCourbe=1\n",
                              "[General]\nCourbe_Acvite_0=1\n[Courbe_0]\nNbCourbe=1\n[PASAPAS]\nActif=1\nGuidAbscisse=V\n"}) {
        EXPECT_THROW(LireFichierKCE(*edition, Ecrit(texte), contexte), EFichierCE) << texte;
        EXPECT_EQ(NbCourbes(), 0);
    }
    LireFichierKCE(*edition, dossier / "absent.kce", contexte);
    LireFichierKCEGPS(*edition, dossier / "absent.kcegps");
    EXPECT_EQ(NbCourbes(), 0) << "a missing file does nothing";
}

// A file cut short: every curve read as far as it goes, then the damaged ones listed one a line.
TEST_F(ImportCE, FichierCoupeListeSesCourbesEndommagees) {
    std::vector<double> x(100), y(100);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = 0.01 * static_cast<double>(i);
        y[i] = std::sin(x[i]);
    }
    ecriturece::TFichierCE f;
    f.General("1", "1", "1", "0", "");
    f.Courbe(0, "U", "", {{x, y}});
    f.Courbe(1, "I", "", {{x, y}});
    f.Courbe(2, "P", "", {{x, y}});
    const std::string entier = f.Texte();
    // Cut in the middle of the second curve's values, the third curve's section lost.
    const size_t coupe = entier.find("DataX0_3=", entier.find("[Courbe_1]")) + 9 + 32;
    // The search starts at [Courbe_1] because the first curve has keys of the same name. The 9
    // skips "DataX0_3=" and the 32 keeps two values of 16 hexadecimal digits; with the 48 values
    // of the three lines before, 50 abscissas remain.
    const std::string chemin = Ecrit(entier.substr(0, coupe));
    try {
        LireFichierKCE(*edition, chemin, contexte);
        // Not a fatal failure, so the checks after the block still run.
        ADD_FAILURE() << "a cut file is reported";
    } catch (const EFichierCE& e) {
        // The second curve is listed under its own name, which was read before the cut. The third
        // lost its section and with it the name P, so its section name stands in.
        EXPECT_EQ(std::string(e.what()), "Impossible de lire:\r\nLa courbe I\r\nLa courbe Courbe_2\r\n");
    }
    ASSERT_EQ(NbCourbes(), 2);
    EXPECT_EQ(Valeurs(*Variable(*Courbe(0), false)), y);
    // What the cut left of the second: its first 50 abscissas with their ordinates.
    EXPECT_EQ(Valeurs(*Variable(*Courbe(1), false)), std::vector<double>(y.begin(), y.begin() + 50));
    // The error is thrown only after the import has finished its work, window arrangement
    // included.
    EXPECT_EQ(mosaiques, 1);
    // Whole, nothing said.
    OleCheck(courbes->Vider());
    LireFichierKCE(*edition, Ecrit(entier), contexte);
    EXPECT_EQ(NbCourbes(), 3);
}

TEST_F(ImportCE, FichierGPS) {
    const std::string sep = "\xC2\xA4", deg = "\xC2\xB0";
    // Builds one measurement, its fields joined by sep: name, unit, value and key, with fillers in
    // the places the test does not look at.
    const auto mesure = [&](const char* nom, const char* unite, const char* valeur, const char* cle) {
        return std::string("m") + sep + nom + sep + "x" + sep + unite + sep + valeur + sep + cle;
    };
    const char* volt = "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}";
    // One line per position, its measurements separated by "/". Minutes are divided by 60 and S or
    // W makes the result negative: 45°30.0S is -45.5 and 2°15W is -2.25. Point, comma, or no
    // decimals at all are accepted, as are spaces after the semicolons.
    const std::string texte =
        "45" + deg + "30.0N; 2" + deg + "15,0E; h; " + mesure("T\xC3\xA9mp", volt, "20,5", "k1") + "/" +
        mesure("P", volt, "1013", "k2") + "\n" + "45" + deg + "30.0S;2" + deg + "15W;h;" + mesure("P", volt, "1000", "k2") +
        "\n" + "1" + deg + "0N;1" + deg + "0E;h;" + mesure("T\xC3\xA9mp", volt, "21", "k1") + "/" +
        mesure("H", volt, "NAN", "k3") + "\n";
    LireFichierKCEGPS(*edition, Ecrit(texte, "p.kcegps"));
    // Latitude and longitude, then one curve per distinct measurement in order of first
    // appearance.
    ASSERT_EQ(NbCourbes(), 5);
    // Every curve has one point per line of the file. A measurement absent from a line leaves NaN
    // there, as for the second value of the third curve, and so does the text NAN.
    const std::tuple<const char*, std::vector<double>> attendus[] = {
        {"Latitude", {45.5, -45.5, 1}},  {"Longitude", {2.25, -2.25, 1}}, {"T\xC3\xA9mp", {20.5, NAN, 21}},
        {"P", {1013, 1000, NAN}}, {"H", {NAN, NAN, NAN}}};
    for (int32_t k = 0; k < 5; ++k) {
        const auto& [nom, valeurs] = attendus[k];
        ComPtr<ICourbe1D> y = Variable(*Courbe(k), false), x = Variable(*Courbe(k), true);
        EXPECT_EQ(Texte(*y, &ICourbe1D::Get_Nom), nom);
        const std::vector<double> lues = Valeurs(*y);
        // Fatal, because the loop below indexes both vectors with the same i.
        ASSERT_EQ(lues.size(), valeurs.size()) << nom;
        for (size_t i = 0; i < lues.size(); ++i) {
            if (std::isnan(valeurs[i]))
                EXPECT_TRUE(std::isnan(lues[i])) << nom << i;
            else
                EXPECT_DOUBLE_EQ(lues[i], valeurs[i]) << nom << i;
        }
        // These files give no abscissa: the points exist, but each holds NaN.
        for (double v : Valeurs(*x)) EXPECT_TRUE(std::isnan(v));
    }
    EXPECT_EQ(Texte(*Variable(*Courbe(2), false), &ICourbe1D::Get_Unite), volt);
}
