// The constant properties window over the real document library: values typed with either decimal
// mark, the keys it refuses, renaming (case alone, onto another constant), every field checked before
// any is applied, the notifications and the spreadsheet's recomputation, unknown identifiers.
#include "tests/app/proprietes_environnement.h"
#include "tests/core/nombres_separateur.h"

#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>

namespace {

// Types the text key by key into the field, through its event filters.
void Tape(QLineEdit* e, const std::string& texte) {
    for (const QChar c : QString::fromStdString(texte)) {
        // Qt numbers letter keys by their upper case character, so 'e' is sent with the code of
        // 'E', which is Qt::Key_E; digits and punctuation use their own character as key code. The
        // text given to both events keeps the case as typed.
        const int touche = c.isLetter() ? static_cast<int>(c.toUpper().unicode()) : static_cast<int>(c.unicode());
        QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &appui);
        QKeyEvent relache(QEvent::KeyRelease, touche, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &relache);
    }
}

// Fixture with two constants whose places the tests rely on: 0 is k, in volts, worth 2; 1 is m, in
// seconds, worth 7. The reading helpers ask the library, not the window, so a check sees what was
// really applied.
class ProprieteConstante : public EnvironnementProprietes {
protected:
    void SetUp() override {
        EnvironnementProprietes::SetUp();
        OleCheck(constantes->AjouteConstanteUnite("k", kVolt, 2.0));
        OleCheck(constantes->AjouteConstanteUnite("m", kSeconde, 7.0));
        fiche = TFicheProprieteConstante::Instance();
        ASSERT_NE(fiche, nullptr);
        // Drops whatever adding the two constants notified, so that the next Codes() holds what
        // the test itself caused.
        Codes();
    }
    std::string IDF(int32_t i) {
        std::string s;
        OleCheck(constantes->Get_IDF(i, &s));
        return s;
    }
    std::string NomConstante(int32_t i) {
        std::string s;
        OleCheck(constantes->Get_Nom(i, &s));
        return s;
    }
    std::string UniteConstante(int32_t i) {
        std::string s;
        OleCheck(constantes->Get_Unite(i, &s));
        return s;
    }
    double Valeur(int32_t i) {
        double v = 0;
        OleCheck(constantes->ListeValeur(i, &v));
        return v;
    }
    // Prepares the window on constant i, shown but not modal.
    void Prepare(int32_t i) {
        // A failed ASSERT leaves this helper but not the calling test; the window is then not
        // shown.
        ASSERT_TRUE(fiche->Prepare(IDF(i)));
        fiche->show();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when an ASSERT stopped SetUp, so fiche can still be null
        // here. The window is hidden before the base class resets the window registry.
        if (fiche) fiche->hide();
        EnvironnementProprietes::TearDown();
    }

    TFicheProprieteConstante* fiche = nullptr;
};

TEST_F(ProprieteConstante, LaValeurSeTapeAvecLaVirguleOuLePoint) {
    for (const char sep : {',', '.'}) {
        TSeparateurPourTest separateur(sep);
        // Both marks are typed under both separators. The text expected depends on sep alone, so
        // typing "1,5" or "1.5" must leave the same text in the field, and either must be read as
        // 1.5.
        for (const char* tape : {"1,5", "1.5"}) {
            SCOPED_TRACE(std::string(1, sep) + " " + tape);
            Prepare(0);
            EXPECT_EQ(fiche->windowTitle().toStdString(), "Propriétés de k");
            EXPECT_EQ(fiche->EditNom->text().toStdString(), "k");
            EXPECT_EQ(fiche->EditUnite->currentIndex(), Position(kVolt));
            fiche->EditValeur->clear();
            Tape(fiche->EditValeur, tape);
            EXPECT_EQ(fiche->EditValeur->text().toStdString(), AvecSeparateur("1,5", sep));
            EXPECT_TRUE(fiche->Valide());
            EXPECT_DOUBLE_EQ(Valeur(0), 1.5);
        }
    }
}

TEST_F(ProprieteConstante, SeulsChiffresSigneExposantEtSeparateursSeTapent) {
    Prepare(0);
    fiche->EditValeur->clear();
    // Kept: '-', '1', '2', the space, 'E', '3' and 'e'. Dropped: 'a', 'x', '+' and '!'. Keys are
    // filtered one by one, so what remains need not be a valid number.
    Tape(fiche->EditValeur, "-1a2x E3e+!");
    EXPECT_EQ(fiche->EditValeur->text().toStdString(), "-12 E3e");
}

TEST_F(ProprieteConstante, RenommerSansChangerLaCasseOuSurUneAutreConstante) {
    // k to K is the same constant renamed.
    Prepare(0);
    fiche->EditNom->setText("K");
    EXPECT_TRUE(fiche->Valide());
    EXPECT_EQ(NomConstante(0), "K");
    EXPECT_TRUE(Questions.empty());
    // Onto m: refused, nothing changed, the unit chosen included.
    Prepare(0);
    fiche->EditNom->setText("m");
    // The unit and the value are acceptable and differ from the current ones: a window that
    // applied them before checking the name would be caught by the checks below.
    fiche->EditUnite->setCurrentIndex(Position(kHertz));
    fiche->EditValeur->setText("9");
    // Emptied just before Valide, so that the last check of the test proves the refusal notified
    // nothing.
    Codes();
    EXPECT_FALSE(fiche->Valide());
    EXPECT_EQ(Questions, (std::vector<std::string>{"Cette constante existe déjà, impossible de la renommer"}));
    EXPECT_EQ(NomConstante(0), "K");
    EXPECT_EQ(UniteConstante(0), kVolt);
    EXPECT_DOUBLE_EQ(Valeur(0), 2.0);
    EXPECT_EQ(NomConstante(1), "m");
    EXPECT_DOUBLE_EQ(Valeur(1), 7.0);
    EXPECT_TRUE(Codes().empty());
}

TEST_F(ProprieteConstante, UnChampRefuseNeChangeRien) {
    struct Cas {
        const char* nom;
        const char* valeur;
    };
    // Each case has one bad field and one good one: three values, then two names. The unit chosen
    // is valid throughout, so it would show a partial application.
    for (const Cas& c : {Cas{"q", "1,2,3"}, Cas{"q", "abc"}, Cas{"q", ""}, Cas{"a+b", "4"}, Cas{"", "4"}}) {
        SCOPED_TRACE(std::string(c.nom) + " / " + c.valeur);
        Questions.clear();
        Prepare(0);
        fiche->EditNom->setText(c.nom);
        fiche->EditUnite->setCurrentIndex(Position(kHertz));
        fiche->EditValeur->setText(c.valeur);
        EXPECT_FALSE(fiche->Valide());
        // One message per refused validation; the list is cleared at each pass because it
        // otherwise grows through the whole test.
        EXPECT_EQ(Questions.size(), 1u);
        EXPECT_EQ(NomConstante(0), "k");
        EXPECT_EQ(UniteConstante(0), kVolt);
        EXPECT_DOUBLE_EQ(Valeur(0), 2.0);
    }
}

TEST_F(ProprieteConstante, OKAppliqueToutEtPrevient39Puis4) {
    bool vu = false;
    // Armed before the window opens, because AfficheProporieteDe returns only once the modal
    // window is closed; the action runs from a timer in between.
    QuandModal<TFicheProprieteConstante>(
        [&](TFicheProprieteConstante* f) {
            f->EditNom->setText("g");
            f->EditUnite->setCurrentIndex(Position(kHertz));
            f->EditValeur->setText("9,81");
            f->BoutonOK->click();
            // Checked inside the action, since the wait would afterwards close a window that OK
            // had left open.
            EXPECT_FALSE(f->isVisible());
        },
        &vu);
    fiche->AfficheProporieteDe(IDF(0));
    EXPECT_TRUE(vu);
    EXPECT_EQ(NomConstante(0), "g");
    EXPECT_EQ(UniteConstante(0), kHertz);
    EXPECT_DOUBLE_EQ(Valeur(0), 9.81);
    std::vector<int32_t> codes = Codes();
    // The first 39 must come before the first 4; the two checks against end() make sure the
    // comparison is between codes really received.
    const auto i39 = std::find(codes.begin(), codes.end(), 39), i4 = std::find(codes.begin(), codes.end(), 4);
    EXPECT_NE(i39, codes.end());
    EXPECT_NE(i4, codes.end());
    EXPECT_LT(i39, i4);
    // "Annuler" changes nothing.
    QuandModal<TFicheProprieteConstante>([&](TFicheProprieteConstante* f) {
        f->EditNom->setText("h");
        f->BoutonAnnuler->click();
    });
    fiche->AfficheProporieteDe(IDF(0));
    EXPECT_EQ(NomConstante(0), "g");
}

TEST_F(ProprieteConstante, UnIdentifiantInconnuNOuvreRien) {
    for (const std::string& idf : {std::string(), std::string("{12345678-1234-1234-1234-123456789ABC}")}) {
        EXPECT_FALSE(fiche->Prepare(idf));
        bool vu = false;
        // Watches for a window that should not come. If one did open, the wait would set vu and
        // close it, so the test would fail instead of hanging.
        QuandModal<TFicheProprieteConstante>([](TFicheProprieteConstante*) {}, &vu);
        fiche->AfficheProporieteDe(idf);
        // Ends the wait before vu goes out of scope; a later timer would otherwise write through a
        // dangling pointer.
        FinAttentes();
        EXPECT_FALSE(vu);
    }
}

} // namespace
