// The spectral kinetics window on the real libraries: the Z legend and unit by the curve's class, the
// message for a curve without spectrometry data, the ultraviolet wavelengths hidden unless asked for,
// the palette turned by a double click on the Z scale, and the four popup items with their curves.
#include "app/graph/imageflicker.h"
#include "app/graph3d/graph3d.h"
#include "app/processing/fichecinetiquespectrale.h"
#include "tests/app/graph3d_environnement.h"

#include <QApplication>

#include <cmath>

namespace {

// Times 0 to 39 s; wavelengths from 300 nm by 2 nm.
constexpr int NX = 40, NY = 200;

class CinetiqueSpectraleTest : public Environnement3D {
protected:
    // A curve of npoints points carrying a spectrometry record of the class (times 0..NX-1 s).
    ComPtr<ICourbe2D> Enregistrement(const char* classe, int npoints = NX, const std::string& nom = "A") {
        auto c = CourbeSurface(
            nom, NX, NY, 0, 1, 3e-7, 2e-9, [](int i, int j) { return 0.01 * i + 0.001 * j; }, npoints);
        OleCheck(Surface(c)->Set_ClassDeCourbe(TFctGuid::StringToGuidSecurise(classe)));
        return c;
    }
    TFicheCinetiqueSpectrale* Fenetre() {
        auto* f = Fiche<TFicheCinetiqueSpectrale>();
        f->show();
        QApplication::processEvents();
        return f;
    }
    static int32_t NbY(const ComPtr<ICourbe3D>& c) {
        int32_t n = 0;
        OleCheck(c->Get_NbY(&n));
        return n;
    }
    static const std::string kMessage;
};
const std::string CinetiqueSpectraleTest::kMessage =
    "La courbe sélectionnée n'a pas les données nécessaire.\r\nCalcul impossible.";

// Absorbance class: "Absorbance" with no unit; any other class "Transmission" in its unit. The message
// only for a curve without a 3-D curve or of neither spectrometry class.
TEST_F(CinetiqueSpectraleTest, LegendeZEtMessageSelonLaClasse) {
    TFicheCinetiqueSpectrale* f = Fenetre();
    struct Cas {
        const char* classe;
        const char* legende;
        const char* unite;
        bool message;
    } cas[] = {{IDFClasseAbsorbance, "Absorbance", "{00000000-0000-0000-0000-000000000000}", false},
               {IDFClasseTransmission, "Transmission", IDFUniteTransmission3D, false},
               {"{12345678-1234-1234-1234-123456789ABC}", "Transmission", IDFUniteTransmission3D, true}};
    int k = 0;
    for (const Cas& c : cas) {
        Messages.clear();
        const auto s = Enregistrement(c.classe, NX, "A" + std::to_string(k++));
        f->DeposeSurVue(Info(s));
        EXPECT_EQ(f->fTraceur_C3D->Legende_Z, c.legende);
        EXPECT_EQ(f->LabelLegendeZ->text().toStdString(), c.legende);
        EXPECT_EQ(f->fTraceur_C3D->Unite_Z, c.unite);
        EXPECT_EQ(f->fTraceur_C3D->Reticule_Z, std::string(c.legende) + " %s");
        EXPECT_EQ(Textes(), c.message ? std::vector<std::string>{kMessage} : std::vector<std::string>{})
            << c.classe;
        EXPECT_TRUE(f->fTraceur_C3D->AvecDonnees());
    }
    // A plain curve: no 3-D curve, the message, an empty map.
    Messages.clear();
    const auto plate = Courbe("P", {0, 1, 2}, {1, 2, 3});
    f->DeposeSurVue(Info(plate));
    EXPECT_EQ(Textes(), std::vector<std::string>{kMessage});
    EXPECT_FALSE(f->fTraceur_C3D->AvecDonnees());
}

// The first wavelength at 300 nm: 50 wavelengths hidden, none with "Afficher UV"; a first wavelength
// above 350 nm hides none.
TEST_F(CinetiqueSpectraleTest, UltravioletCacheSaufDemande) {
    TFicheCinetiqueSpectrale* f = Fenetre();
    const auto s = Enregistrement(IDFClasseAbsorbance);
    f->DeposeSurVue(Info(s));
    const auto c = Surface(s);
    EXPECT_EQ(NbY(c), NY - 50);
    double y0 = 0;
    OleCheck(c->Get_ValeurY(0, &y0));
    EXPECT_NEAR(y0, 4e-7, 1e-18);
    f->CaseUV->setChecked(true);
    EXPECT_EQ(NbY(c), NY);
    f->CaseUV->setChecked(false);
    EXPECT_EQ(NbY(c), NY - 50);
    auto visible = CourbeSurface("V", NX, 20, 0, 1, 4e-7, 2e-9, [](int i, int j) { return i + j; });
    OleCheck(Surface(visible)->Set_ClassDeCourbe(TFctGuid::StringToGuidSecurise(IDFClasseTransmission)));
    f->DeposeSurVue(Info(visible));
    EXPECT_EQ(NbY(Surface(visible)), 20);
}

// The popup items wait for a cut; each one then writes the cut's values, never past either array,
// and the new curves take the wavelength's colour.
TEST_F(CinetiqueSpectraleTest, ExtractionDesCoupes) {
    TFicheCinetiqueSpectrale* f = Fenetre();
    // The source holds fewer points (25) than the kinetics (40 times).
    const auto s = Enregistrement(IDFClasseAbsorbance, 25);
    f->DeposeSurVue(Info(s));
    for (QAction* a : {f->ObtenirCinetique, f->CreerCinetique, f->CreerCinetiqueEtSpectre, f->CreerSpectre})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    const int32_t avant = NbCourbes();
    f->ObtenirCinetique->trigger();
    f->CreerSpectre->trigger();
    EXPECT_EQ(NbCourbes(), avant);

    // A press on the map takes the cuts there.
    TImageFlicker* carte = f->ImageFlickerSpectrogramme;
    Souris(carte, QEvent::MouseButtonPress, {carte->width() / 2, carte->height() / 3}, Qt::LeftButton,
           Qt::LeftButton);
    for (QAction* a : {f->ObtenirCinetique, f->CreerCinetique, f->CreerCinetiqueEtSpectre, f->CreerSpectre})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    const TTraceur_C3D_Coupe& coupe = *f->fTraceur_C3D_Coupe;
    const std::vector<double> cinetique = coupe.Ptr_Mini_C2D_TCY()->Y;
    const std::vector<double> spectreX = coupe.Ptr_Mini_C2D_TCX()->X, spectreZ = coupe.Ptr_Mini_C2D_TCX()->Y;
    ASSERT_EQ(cinetique.size(), size_t(NX));
    ASSERT_EQ(spectreX.size(), size_t(NY - 50));
    const double lo = coupe.VCoupeY_Juste();
    EXPECT_FALSE(std::isnan(f->Graph3D->VCoupeX));

    // Into the source's ordinate: its 25 values only.
    f->ObtenirCinetique->trigger();
    const std::vector<double> y = Valeurs(s, false);
    ASSERT_EQ(y.size(), 25u);
    for (size_t i = 0; i < y.size(); ++i)
        EXPECT_DOUBLE_EQ(y[i], cinetique[i]) << i;

    // A new spectrum curve: one point per wavelength shown, holding the cut.
    f->CreerSpectre->trigger();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    ASSERT_EQ(NbCourbes(), avant + 1);
    ComPtr<ICourbe2D> spectre;
    OleCheck(courbes->Get_Courbe(avant, spectre.Put()));
    EXPECT_EQ(Valeurs(spectre, true), spectreX);
    EXPECT_EQ(Valeurs(spectre, false), spectreZ);
    std::string ux;
    OleCheck(Variable(spectre, true)->Get_Unite(&ux));
    EXPECT_EQ(ux, IDFUniteLongueurOnde3D);

    // A new kinetics curve: sized by the cut, in the wavelength's colour.
    f->CreerCinetique->trigger();
    ASSERT_TRUE(Messages.empty()) << Messages.front().Texte;
    ASSERT_EQ(NbCourbes(), avant + 2);
    ComPtr<ICourbe2D> cin;
    OleCheck(courbes->Get_Courbe(avant + 1, cin.Put()));
    EXPECT_EQ(Valeurs(cin, false), cinetique);
    // The wavelength's text in the name, its characters admitted by names ("-" of an exponent too).
    EXPECT_NE(Nom(cin).find(" à "), std::string::npos) << Nom(cin);
    EXPECT_EQ(Valeurs(cin, true).size(), size_t(NX));
    EXPECT_DOUBLE_EQ(Valeurs(cin, true).back(), NX - 1);
    TColor couleur = 0;
    OleCheck(Variable(cin, false)->Get_Couleur(&couleur));
    EXPECT_EQ(couleur, LongueurOndeVersCouleur(lo));

    // Both: a kinetics and a spectrum, the spectrum in the wavelength's colour too.
    f->CreerCinetiqueEtSpectre->trigger();
    ASSERT_EQ(NbCourbes(), avant + 4);
    ComPtr<ICourbe2D> deuxieme;
    OleCheck(courbes->Get_Courbe(avant + 3, deuxieme.Put()));
    OleCheck(Variable(deuxieme, false)->Get_Couleur(&couleur));
    EXPECT_EQ(couleur, LongueurOndeVersCouleur(lo));
    EXPECT_EQ(Valeurs(deuxieme, false), spectreZ);

    // A source longer than the kinetics: only the kinetics' values are written.
    const auto longue = Enregistrement(IDFClasseAbsorbance, 60, "L");
    f->DeposeSurVue(Info(longue));
    EXPECT_FALSE(f->ObtenirCinetique->isEnabled());
    f->TraceLesCoupes(10, 10);
    const std::vector<double> k2 = f->fTraceur_C3D_Coupe->Ptr_Mini_C2D_TCY()->Y;
    f->ObtenirCinetique->trigger();
    const std::vector<double> y2 = Valeurs(longue, false);
    ASSERT_EQ(y2.size(), 60u);
    for (size_t i = 0; i < k2.size(); ++i)
        EXPECT_DOUBLE_EQ(y2[i], k2[i]);
    for (size_t i = k2.size(); i < y2.size(); ++i)
        EXPECT_DOUBLE_EQ(y2[i], 0) << i;
}

// A double click on the Z scale turns to the next palette, after the last back to the first, for the
// map and the 3-D view; the map's image is recoloured, not rebuilt.
TEST_F(CinetiqueSpectraleTest, PaletteSuivanteAuDoubleClic) {
    TFicheCinetiqueSpectrale* f = Fenetre();
    const auto s = Enregistrement(IDFClasseAbsorbance);
    f->DeposeSurVue(Info(s));
    EXPECT_EQ(f->fTraceur_C3D->NomVariationCouleurRepresentation, NV_BlancBleuNoirMultiple);
    const uint32_t avant = Pixel(f->ImageFlickerSpectrogramme->ImageEcran(), 5, 5);
    Souris(f->ImageFlickerAxeZ, QEvent::MouseButtonDblClick, {30, 30}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(f->fTraceur_C3D->NomVariationCouleurRepresentation, NV_Spectre);
    EXPECT_EQ(f->Graph3D->TypeCouleurRepresentation, NV_Spectre);
    EXPECT_NE(Pixel(f->ImageFlickerSpectrogramme->ImageEcran(), 5, 5), avant);
    for (int k = 0; k < 4; ++k)
        f->PaletteSuivante();
    EXPECT_EQ(f->fTraceur_C3D->NomVariationCouleurRepresentation, NV_BlancBleuNoir);
    // The 3-D view takes the plotter's colours and shows the wavelength band.
    EXPECT_EQ(f->Graph3D->CouleurRepresentation, CR_Variation);
    EXPECT_EQ(f->Graph3D->Color_Degrade1, RGBCouleur(0, 0, 128));
    EXPECT_TRUE(f->Graph3D->Wavelength);
    EXPECT_FALSE(f->Graph3D->isHidden());
    // A double click on the 3-D view starts and stops its rotation.
    Souris(f->Graph3D, QEvent::MouseButtonDblClick, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(f->Timer->isActive());
    Souris(f->Graph3D, QEvent::MouseButtonDblClick, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(f->Timer->isActive());
}

} // namespace
