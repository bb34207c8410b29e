// The processing window base, offscreen: the drop panels and their texts, when "Calcul" may run,
// the destination question, and real drop events carrying the curve list's drag object.
#include "app/graph/imageflicker.h"
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"
#include "app/processing/depotcourbe.h"
#include "app/processing/ficheo2consomme.h"
#include "app/processing/ficheo2cumul.h"
#include "app/processing/ficheintensiterespiratoire.h"
#include "app/processing/fichevo2cumul.h"
#include "tests/app/traitement_environnement.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include <stdexcept>

namespace {

// Drives the processing windows from a dropped curve to its computed result. Most tests call the
// panel handlers directly with an Info(...) record, then read the panel texts, the state of the
// "Calcul" button and the identifiers held by Memoire(); the drop test goes through Qt events
// instead. The fixture adds to the base environment a curve list registered as the principal one,
// which must exist before a test drags from it and is unregistered before it is destroyed.
class FicheTraitement : public EnvironnementTraitement {
protected:
    void SetUp() override {
        EnvironnementTraitement::SetUp();
        liste = std::make_unique<TFrameListeCourbes>();
        TFrameListeCourbes::SetPrincipale(liste.get());
        liste->resize(250, 500);
        liste->show();
        liste->fListeDetailCourbe->Resize();
    }
    void TearDown() override {
        // SetPrincipale received a raw pointer owned by liste, so it is cleared first; the other
        // order would leave it pointing at a destroyed list for a moment.
        TFrameListeCourbes::SetPrincipale(nullptr);
        liste.reset();
        EnvironnementTraitement::TearDown();
    }
    std::unique_ptr<TFrameListeCourbes> liste;
};

TEST_F(FicheTraitement, PanneauxEtBoutonCalcul) {
    TFicheTest* f = Fiche();
    EXPECT_EQ(f->PanelSource->text().toStdString(), "Glisser la courbe source ici...");
    EXPECT_EQ(f->PanelDestination->text().toStdString(), "Glisser la courbe destination ici...");
    EXPECT_FALSE(f->PanelSource2->isEnabled());
    EXPECT_FALSE(f->BoutonCalcul->isEnabled());
    EXPECT_EQ(f->BoutonCalcul->text().toStdString(), "Calcul");

    // One point: the source is set, "Calcul" stays off.
    const auto un = Courbe("Un", {0}, {1});
    f->PanelSourceDragDrop(Info(un));
    EXPECT_EQ(f->Memoire().Source(), Idf(un));
    EXPECT_FALSE(f->BoutonCalcul->isEnabled());

    const auto u = Courbe("U", {0, 1, 2}, {1, 2, 3});
    f->PanelSourceDragDrop(Info(u));
    EXPECT_TRUE(f->BoutonCalcul->isEnabled());
    EXPECT_EQ(f->PanelSource->text().toStdString(), "U");

    // A representation: the abscissa's name after "fct".
    const auto t = Courbe("T", {0, 1, 2}, {4, 5, 6});
    f->PanelSourceDragDrop(Info(u, t));
    EXPECT_EQ(f->PanelSource->text().toStdString(), "U   fct(T)");
    EXPECT_TRUE(f->BoutonCalcul->isEnabled());

    // A fixed name is the default name alone.
    f->Memoire().SetNomDefautNouveau("Volume");
    // The flag is written directly, so MAJFiche must be called for the panel to show it. The
    // source is still U against T, yet neither name appears in the destination text.
    f->Memoire().FNomFixe = true;
    f->MAJFiche();
    EXPECT_EQ(f->PanelDestination->text().toStdString(), "Volume");
}

TEST_F(FicheTraitement, CourbesSansValeurs) {
    TFicheTest* f = Fiche();
    ComPtr<ICourbe2D> vide;
    OleCheck(courbes->CreationCourbe2DEx("Vide", "tVide", "", "", 0, WB_FALSE, WB_TRUE, vide.Put()));
    f->PanelSourceDragDrop(Info(vide));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Type, TTypeDialogue::Information);
    EXPECT_EQ(Messages[0].Texte,
              "La courbe sélectionnée n'a pas de donnée en ordonnée.\r\nCalcul impossible.");
    // The message does not cancel the drop: the empty curve is still recorded as the source, and
    // only the calculation is held back.
    EXPECT_EQ(f->Memoire().Source(), Idf(vide));
    EXPECT_FALSE(f->BoutonCalcul->isEnabled());

    // Ordinates against an abscissa variable without values.
    const auto y = Courbe("Y", {0, 1, 2}, {1, 2, 3});
    ComPtr<ICourbe2D> sansX;
    OleCheck(courbes->CreationCourbe2DEx("Z", "tZ", "", "", 0, WB_FALSE, WB_TRUE, sansX.Put()));
    // Drops the message of the first case, so that the size check below counts the second drop
    // alone.
    Messages.clear();
    TInfoDragDrop i = Info(y, sansX);
    // Makes the second curve count for its abscissa variable instead of its ordinates, which leads
    // to the "en abscisse" text.
    i.IDF2_IsY = false;
    f->PanelSourceDragDrop(i);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Texte,
              "La courbe sélectionnée n'a pas de donnée en abscisse.\r\nCalcul impossible.");
    EXPECT_FALSE(f->BoutonCalcul->isEnabled());
}

TEST_F(FicheTraitement, NomLongCoupeEtEntierEnBulle) {
    TFicheTest* f = Fiche();
    const std::string nom(120, 'N');
    const auto c = Courbe(nom, {0, 1}, {1, 2});
    f->PanelSourceDragDrop(Info(c));
    const std::string montre = f->PanelSource->text().toStdString();
    EXPECT_LT(montre.size(), nom.size());
    // The start index is unsigned: a text shorter than three characters would wrap it and make
    // substr throw instead of failing the comparison.
    EXPECT_EQ(montre.substr(montre.size() - 3), "...");
    EXPECT_EQ(f->PanelSource->toolTip().toStdString(), nom);
}

TEST_F(FicheTraitement, SecondeSourceExigee) {
    const auto o2 = Courbe("O2", {0, 1, 2}, {20, 19, 18});
    const auto vol = Courbe("Vol", {0, 1, 2}, {1, 2, 3});
    // Takes the base class so that one sequence serves four window types. It leaves both sources
    // set, and each caller then checks the button itself because the answer differs for the last
    // window.
    auto verifie = [&](TFicheTraitementBase* f) {
        EXPECT_TRUE(f->FSource2Active);
        EXPECT_FALSE(f->bsSkinPanelSource2->isHidden());
        f->PanelSourceDragDrop(Info(o2));
        EXPECT_TRUE(f->PanelSource2->isEnabled());
        // Three points were enough for the single-source window; here the first drop only opens
        // the second panel.
        EXPECT_FALSE(f->BoutonCalcul->isEnabled());
        f->PanelSource2DragDrop(Info(vol));
        EXPECT_EQ(f->PanelSource2->text().toStdString(), "Vol");
    };
    auto* o2cumul = Fiche<TFicheO2Cumul>();
    verifie(o2cumul);
    EXPECT_TRUE(o2cumul->BoutonCalcul->isEnabled());
    auto* vo2 = Fiche<TFicheVO2Cumul>();
    verifie(vo2);
    EXPECT_TRUE(vo2->BoutonCalcul->isEnabled());
    auto* conso = Fiche<TFicheO2Consomme>();
    verifie(conso);
    EXPECT_TRUE(conso->BoutonCalcul->isEnabled());
    // The respiratory intensity also needs its mass.
    auto* intensite = Fiche<TFicheIntensiteRespiratoire>();
    verifie(intensite);
    EXPECT_FALSE(intensite->BoutonCalcul->isEnabled());
    // The mass is typed with a decimal comma, and the text change alone must re-evaluate the
    // button, as no refresh is called.
    intensite->bsSkinEditMasse->setText("70,5");
    EXPECT_TRUE(intensite->BoutonCalcul->isEnabled());
}

TEST_F(FicheTraitement, DepotsReelsDepuisLaListe) {
    TFicheTest* f = Fiche();
    // Without a fixed name, the source's name is appended to this default: "Double de " and "U"
    // give "Double de U".
    f->Memoire().SetNomDefautNouveau("Double de ");
    const auto u = Courbe("U", {0, 1, 2}, {1, 2, 3});
    const auto d = Courbe("D", {0, 1, 2}, {0, 0, 0});
    // Both curves were created after SetUp built the list, so it is refreshed before they are
    // dragged by name.
    liste->fListeDetailCourbe->Rafraichir();
    ASSERT_TRUE(DeposeCourbeDeLaListe(f->PanelSource, "U"));
    EXPECT_EQ(f->Memoire().Source(), Idf(u));
    EXPECT_EQ(f->PanelDestination->text().toStdString(), "Double de U");

    // A drag from elsewhere is refused at entry and at drop.
    QMimeData autre;
    // The text is the name of an existing curve, so the refusal shows that a matching name is not
    // enough without the list's own drag object.
    autre.setText("U");
    QDragEnterEvent entree(QPoint(5, 5), Qt::CopyAction, &autre, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, which allows an event on the stack and lets its accepted flag be
    // read on the next line.
    QApplication::sendEvent(f->PanelSource, &entree);
    EXPECT_FALSE(entree.isAccepted());
    QDropEvent depot(QPointF(5, 5), Qt::CopyAction, &autre, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f->PanelSource, &depot);
    EXPECT_FALSE(depot.isAccepted());
    EXPECT_EQ(f->Memoire().Source(), Idf(u));

    // Destination: "Annuler" keeps it, "OK" takes the dropped curve.
    ReponseQuestion = reponse::Annuler;
    ASSERT_TRUE(DeposeCourbeDeLaListe(f->PanelDestination, "D"));
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back().Texte, "Voulez-vous vraiment utiliser D comme destination ?");
    EXPECT_TRUE(f->Memoire().Destination().IsNull());
    ReponseQuestion = reponse::OK;
    ASSERT_TRUE(DeposeCourbeDeLaListe(f->PanelDestination, "D"));
    EXPECT_EQ(f->Memoire().Destination(), Idf(d));
    EXPECT_EQ(f->PanelDestination->text().toStdString(), "D");
    // Counted once D is the destination: the calculation must write into D, not add a curve. D
    // goes from 0, 0, 0 to 2, 4, 6, twice the ordinates of U.
    const int32_t n = NbCourbes();
    f->BoutonCalcul->click();
    EXPECT_EQ(NbCourbes(), n);
    EXPECT_EQ(Valeurs(d, false), (std::vector<double>{2, 4, 6}));
}

} // namespace

namespace {
// A window whose calculation fails after its result curve was made.
class TFicheEnEchec : public TFicheTest {
public:
    void Calcul() override {
        // The base calculation runs first, so the exception arrives when a result already exists
        // and has to be undone.
        TFicheTest::Calcul();
        if (Echoue) throw std::runtime_error("Dépassement des capacités de calcul");
    }
    bool Echoue = true;
};
} // namespace

// A calculation that fails leaves no result curve behind; a result made by an earlier calculation
// stays when a later one fails, and the next calculation that succeeds makes its curve again.
TEST_F(FicheTraitement, CalculEnEchecSansCourbe) {
    const auto u = Courbe("U", {0, 1, 2}, {1, 2, 3});
    auto* f = Fiche<TFicheEnEchec>();
    f->PanelSourceDragDrop(Info(u));
    const int32_t n0 = NbCourbes();
    f->BoutonCalcul->click();
    EXPECT_EQ(NbCourbes(), n0);
    // The memory must also forget the removed curve, or the next calculation would aim at an
    // identifier that no longer exists.
    EXPECT_FALSE(f->Memoire().DestinationValide());
    f->Echoue = false;
    f->BoutonCalcul->click();
    ASSERT_EQ(NbCourbes(), n0 + 1);
    const TGUID resultat = f->Memoire().Destination();
    // The third click fails with a destination already in place. The counts run n0, n0 + 1, n0 +
    // 1, and the same identifier must still lead to a curve, so cleanup may only remove what the
    // failing run itself created.
    f->Echoue = true;
    f->BoutonCalcul->click();
    EXPECT_EQ(NbCourbes(), n0 + 1);
    EXPECT_EQ(f->Memoire().Destination(), resultat);
    EXPECT_TRUE(CourbeParIDF(resultat));
}
