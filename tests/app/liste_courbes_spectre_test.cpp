// Colour of light of a wavelength, and the spectral band the curve list draws under the name of a
// spectrum in the spectrometry edition only.
#include "app/graph/imageflicker.h"
#include "app/widgets/couleurs.h"
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"
#include "core/base/texte/fctguid.h"
#include "tests/app/graph_environnement.h"
#include "tests/app/liste_courbes_environnement.h"

#include <limits>

namespace {

TEST(CouleursLumiere, LongueurOndeVersCouleur) {
    struct Cas {
        double metres;
        int r, g, b;
    } cas[] = {
        {550e-9, 163, 255, 0}, // yellowish green
        {360e-9, 0, 0, 0},     // below the violet: black
        {375e-9, 56, 0, 56},   // violet fading in
        {785e-9, 56, 0, 0},    // dim red fading out
        {450e-9, 0, 70, 255},
        {700e-9, 255, 0, 0},
        {800e-9, 0, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
    };
    for (const Cas& c : cas) {
        const QColor q = VersQColor(LongueurOndeVersCouleur(c.metres));
        EXPECT_EQ(q, QColor(c.r, c.g, c.b)) << c.metres << " : " << q.red() << "," << q.green() << "," << q.blue();
    }
    EXPECT_EQ(AjusteComposante(0.3, 0), 0);
    EXPECT_EQ(AjusteComposante(1, 1), 255);
}

class ListeSpectre : public EnvironnementListeCourbes<EnvironnementGraphe> {
protected:
    void Trace() { Taille(500, 300); }
    // The band's row under curve row r, and the colour drawn there at column 15 + j.
    QColor Bande(int r, int j) {
        const TInfoGestion& g = liste->InfoGestion(TG_Courbe);
        const int y = g.PositionY + g.HauteurTitre + r * g.HauteurLigne + TListeDetailCourbe::HauteurTexteNom - 1;
        const QImage& calque = *frame->ImageFlicker1->GetCalque(0);
        return QColor(static_cast<QRgb>(Pixel(calque, 15 + j, y)));
    }
    ComPtr<ICourbe2D> Spectre(const std::string& nom, const char* classe) {
        const ComPtr<ICourbe2D> c = Courbe(nom, {0, 1}, {1, 2});
        OleCheck(c->CreationCourbe3D(2, 2));
        ComPtr<ICourbe3D> c3d;
        OleCheck(c->Get_C3D(c3d.Put()));
        OleCheck(c3d->Set_ClassDeCourbe(TFctGuid::StringToGuidSecurise(classe)));
        return c;
    }
};

TEST_F(ListeSpectre, BandeSousLesSpectresEnSpectrometrie) {
    Spectre("S", "{721C7D97-7A54-4D7D-A7C6-760507D25BA5}");
    Spectre("K", "{66AB1DAC-F7D2-4453-84D9-86C7DB397170}");
    Spectre("Z", "{11111111-2222-3333-4444-555555555555}"); // a surface of another kind
    Courbe("U", {0, 1}, {1, 2});
    ReglagesGraphe().DefineSpec = true;
    Trace();
    for (int r : {0, 1})
        for (int j : {0, 85, 200}) EXPECT_EQ(Bande(r, j), VersQColor(LongueurOndeVersCouleur((380 + 2 * j) * 1e-9))) << r << " " << j;
    for (int r : {2, 3}) EXPECT_NE(Bande(r, 85), VersQColor(LongueurOndeVersCouleur(550e-9))) << r;

    ReglagesGraphe().DefineSpec = false;
    liste->Rafraichir();
    EXPECT_NE(Bande(0, 85), VersQColor(LongueurOndeVersCouleur(550e-9)));
}

} // namespace
