// Value-with-unit and time edits (typed texts with prefixes and units, values, shown texts) and
// the Greek letters (codes, grids, sending to a field, conversion of the older font).
#include "app/graph/fichelettregrecque.h"
#include "app/graph/tempsedit.h"
#include "app/graph/uniteedit.h"
#include "core/base/texte/general.h"
#include "shared/arrondie.h"
#include "shared/runtime.h"
#include "tests/app/graph_environnement.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

void Tape(QWidget* w, const QString& texte) {
    for (QChar c : texte) {
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &e);
    }
}
void Entree(QWidget* w) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(w, &e);
}

class Saisie : public EnvironnementGraphe {
protected:
    void SetUp() override {
        EnvironnementGraphe::SetUp();
        PiroxSetSeparateurDecimal('.');
        TbsSkinUniteEdit::IndexPrefixeMemorise = PREFIXE_AUCUN;
        TbsSkinUniteEdit::MotPrefixeMemorise.clear();
    }
    // A user unit of that symbol allowing the given prefix indexes.
    TGUID Unite(const std::string& symbole, std::initializer_list<int> prefixes) {
        ComPtr<IUnite> u;
        OleCheck(unites->NouvelleUniteUser(u.Put()));
        OleCheck(u->Set_Symbole(symbole));
        for (int p = 0; p < NB_PREFIXES; ++p) OleCheck(u->Set_PrefixeAutorise(p, WB_FALSE));
        for (int p : prefixes) OleCheck(u->Set_PrefixeAutorise(p, WB_TRUE));
        TGUID g{};
        OleCheck(u->Get_IDF(&g));
        return g;
    }
    std::unique_ptr<TbsSkinUniteEdit> Edit(const TGUID& unite, bool arrondie = true) {
        auto e = std::make_unique<TbsSkinUniteEdit>();
        e->SetManagerUnite(unites.Get());
        if (arrondie) e->GestionArrondie = ArrondieGraphe();
        e->SetIDFUnite(unite);
        e->SetNomDuChampPourErreur("Seuil");
        return e;
    }
};

TEST_F(Saisie, TypedTextsWithPrefixesAndUnits) {
    const TGUID volt = Unite("V", {7, 10, 13});
    const TGUID hertz = Unite("Hz", {7, 10, 13, 14});
    auto v = Edit(volt);
    auto hz = Edit(hertz);
    struct Cas {
        TbsSkinUniteEdit* edit;
        QString tape;
        double valeur;
        QString montre;
    };
    // Typed one key at a time: "," becomes the separator, capitals of the filter become small.
    for (const Cas& c : {Cas{v.get(), "2,5 k", 2500, "2.5 kV"}, Cas{v.get(), "2.5 mV", 0.0025, "2.5 mV"},
                         Cas{v.get(), "7", 0.007, "7 mV"},     // a bare number takes the last prefix
                         Cas{hz.get(), "2 MHz", 2e6, "2 MHz"}, // capital M stays mega
                         Cas{v.get(), "3 kV", 3000, "3 kV"}, Cas{v.get(), "7", 7000, "7 kV"},
                         Cas{v.get(), "7 V", 7, "7 V"}}) {
        c.edit->clear();
        Tape(c.edit, c.tape);
        Entree(c.edit);
        EXPECT_NEAR(c.edit->Value(), c.valeur, std::fabs(c.valeur) * 1e-12) << c.tape.toStdString();
        EXPECT_EQ(c.edit->text(), c.montre) << c.tape.toStdString();
    }
    // Keys outside numbers, prefixes and the symbol are dropped.
    v->clear();
    Tape(v.get(), "1x2q");
    EXPECT_EQ(v->text(), "12");
}

TEST_F(Saisie, TimeAndKilogramUnits) {
    auto Fixe = [&](const TGUID& g, const std::string& symbole, std::initializer_list<int> prefixes) {
        ComPtr<IUnite> u;
        OleCheck(unites->NouvelleUniteUser(u.Put()));
        OleCheck(u->Set_IDF(g));
        OleCheck(u->Set_Symbole(symbole));
        for (int p = 0; p < NB_PREFIXES; ++p) OleCheck(u->Set_PrefixeAutorise(p, WB_FALSE));
        for (int p : prefixes) OleCheck(u->Set_PrefixeAutorise(p, WB_TRUE));
    };
    Fixe(IDF_UniteSeconde, "s", {7, 10});
    Fixe(IDF_UniteKilogramme, "g", {7, 10, 13});
    auto t = Edit(IDF_UniteSeconde);
    auto kg = Edit(IDF_UniteKilogramme);
    ASSERT_TRUE(t->Unite());
    struct Cas {
        TbsSkinUniteEdit* edit;
        QString tape;
        double valeur;
        QString montre;
    };
    for (const Cas& c : {Cas{t.get(), "2 min", 120, "2 min"}, Cas{t.get(), "5 ms", 0.005, "5 ms"},
                         Cas{t.get(), "2 min", 120, "2 min"}, Cas{t.get(), "5", 300, "5 min"},
                         Cas{kg.get(), "5 g", 0.005, "5 g"}, Cas{kg.get(), "5 mg", 5e-6, "5 mg"},
                         Cas{kg.get(), "5 kg", 5, "5 kg"}}) {
        c.edit->setText(c.tape);
        EXPECT_NEAR(c.edit->Value(), c.valeur, c.valeur * 1e-12) << c.tape.toStdString();
        EXPECT_EQ(c.edit->text(), c.montre) << c.tape.toStdString();
    }
    kg->SetValue(0.005);
    EXPECT_EQ(kg->text(), "5 g");
}

// What is typed is the value taken, exactly: the rounded text shown after Enter is never read back in
// its place, neither by the next reading nor by leaving the field again; a value set keeps it too.
TEST_F(Saisie, TypedValueKeptExactlyBehindItsRoundedText) {
    ComPtr<IUnite> s;
    OleCheck(unites->NouvelleUniteUser(s.Put()));
    OleCheck(s->Set_IDF(IDF_UniteSeconde));
    OleCheck(s->Set_Symbole("s"));
    const TGUID volt = Unite("V", {7, 10, 13});
    auto t = Edit(IDF_UniteSeconde);
    auto v = Edit(volt);
    struct Cas {
        TbsSkinUniteEdit* edit;
        const char* tape;
        double valeur;
    };
    for (const Cas& c : {Cas{t.get(), "1e6", 1e6}, Cas{t.get(), "1234567", 1234567}, Cas{t.get(), "3599.999", 3599.999},
                         Cas{t.get(), "0.0012345678", 0.0012345678}, Cas{v.get(), "1.23456789", 1.23456789},
                         Cas{v.get(), "-98765.4321", -98765.4321}}) {
        SCOPED_TRACE(c.tape);
        c.edit->clear();
        Tape(c.edit, c.tape);
        Entree(c.edit);
        const QString montre = c.edit->text();
        EXPECT_EQ(c.edit->Value(), c.valeur) << montre.toStdString();
        c.edit->ValiderTexte();
        EXPECT_EQ(c.edit->Value(), c.valeur) << montre.toStdString();
        EXPECT_EQ(c.edit->text(), montre);
        c.edit->SetValue(c.valeur);
        EXPECT_EQ(c.edit->Value(), c.valeur);
        // A text typed over it is read as typed.
        c.edit->setText("2");
        EXPECT_NE(c.edit->Value(), c.valeur);
    }
    t->clear();
    Tape(t.get(), "1e6");
    Entree(t.get());
    EXPECT_EQ(t->text().toStdString(), DureeEnTexteUniteAdaptee(false, 1e6));
}

TEST_F(Saisie, InvalidAndUnformattedValues) {
    const TGUID volt = Unite("V", {7, 10, 13});
    auto v = Edit(volt);
    v->setText("");
    try {
        v->Value();
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Le champ Seuil n'est pas valide");
    }
    v->setText("abc V");
    EXPECT_ANY_THROW(v->Value());
    EXPECT_EQ(v->text(), "abc V"); // the user's text stays
    v->SetValue(NaNGraphe());
    EXPECT_EQ(v->text(), "");
    // Without formatting object: five significant digits in engineering form.
    for (auto [x, t] : {std::pair<double, const char*>{0.99999999, "1"}, {0.0012345678, "1.2346E-3"},
                        {-2500, "-2.5E3"}, {0, "0"}, {123456, "123.46E3"}})
        EXPECT_EQ(NotationIngenieurChiffres(x), t) << x;
}

TEST(EditTemps, SplitsUnitsAndKeepsTheLastCorrectOne) {
    AssureApplication();
    PiroxSetSeparateurDecimal('.');
    TbsSkinTempsEdit t;
    t.SetNomDuChampPourErreur("Durée");
    struct Cas {
        QString tape;
        double valeur;
        QString montre;
    };
    for (const Cas& c : {Cas{"250 m", 0.25, "250 ms"}, Cas{"3 x", 3e-3, "3 ms"}, Cas{"12 n", 12e-9, "12 ns"},
                         Cas{"2 mn", 120, "2 min"}, Cas{"1.5 h", 5400, "1.5 h"}, Cas{"40 s", 40, "40 s"}}) {
        t.setText(c.tape);
        t.DoExit();
        EXPECT_NEAR(t.Value(), c.valeur, 1e-15) << c.tape.toStdString();
        EXPECT_EQ(t.text(), c.montre) << c.tape.toStdString();
    }
    TbsSkinTempsEdit neuf;
    neuf.setText("3 x");
    neuf.DoExit();
    EXPECT_EQ(neuf.text(), "3 µs"); // the unit of a new edit
    neuf.setText("");
    neuf.DoExit();
    EXPECT_ANY_THROW(neuf.Value());
    neuf.SetVideValide(true);
    EXPECT_NO_THROW(neuf.Value());
    EXPECT_EQ(neuf.text(), "");
    t.setText("abc");
    t.DoExit();
    try {
        t.Value();
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Le champ \"Durée\" n'est pas valide");
    }
    // Enter raises the owner's exit event.
    int sorties = 0;
    t.OnExit = [&] { ++sorties; };
    Entree(&t);
    EXPECT_EQ(sorties, 1);
    t.SetValue(0.002);
    EXPECT_NEAR(t.Value(), 0.002, 1e-15);
}

// Every character of an older document, converted where it stands: the same text as the character
// by character conversion of the older Greek font's table gives, the text neither moved nor resized,
// whatever surrounds each character (ASCII, accents, three- and four-byte characters).
TEST(LettresGrecques, ConversionInPlaceOfEveryCode) {
    const std::pair<int, char16_t> table[] = {
        {192, u'Δ'}, {213, u'Φ'}, {165, u'Γ'}, {240, u'Φ'}, {194, u'Λ'}, {195, u'Π'}, {211, u'Θ'}, {200, u'Σ'},
        {172, u'Ζ'}, {210, u'Ω'}, {203, u'Ξ'}, {212, u'Ψ'}, {229, u'α'}, {241, u'β'}, {235, u'χ'}, {228, u'δ'},
        {227, u'ε'}, {174, u'φ'}, {243, u'γ'}, {250, u'η'}, {236, u'ι'}, {169, u'φ'}, {255, u'κ'}, {248, u'λ'},
        {223, u'π'}, {177, u'θ'}, {171, u'ρ'}, {182, u'σ'}, {187, u'τ'}, {242, u'υ'}, {216, u'ζ'}, {214, u'ω'},
        {191, u'ξ'}, {193, u'ψ'}, {215, u'ζ'}};
    auto reference = [&](const QString& t) {
        QString r = t;
        for (QChar& c : r)
            for (const auto& [code, lettre] : table)
                if (c.unicode() == code) {
                    c = QChar(lettre);
                    break;
                }
        return r.toStdString();
    };
    int convertis = 0;
    for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE(code);
        for (const QString& autour : {QString("a"), QString::fromUtf8("é€😀"), QString()}) {
            const QString t = autour + QChar(code) + autour + QChar(code) + "x" + autour;
            std::string texte = t.toStdString();
            const std::string attendu = reference(t);
            const char* donnees = texte.data();
            const size_t taille = texte.size();
            ConvertitLettresGrecquesEnPlace(texte);
            EXPECT_EQ(texte, attendu);
            EXPECT_EQ(texte.data(), donnees);
            EXPECT_EQ(texte.size(), taille);
            EXPECT_EQ(ConvertitLettresGrecques(t.toStdString()), attendu);
        }
        convertis += reference(QString(QChar(code))) != QString(QChar(code)).toStdString();
    }
    EXPECT_EQ(convertis, 35);
    // A long text of ASCII around one code, at every place of the eight-byte steps.
    for (size_t k = 0; k < 16; ++k) {
        std::string texte = std::string(k, 'a') + QString(QChar(229)).toStdString() + std::string(9, 'b');
        ConvertitLettresGrecquesEnPlace(texte);
        EXPECT_EQ(texte, std::string(k, 'a') + "α" + std::string(9, 'b')) << k;
    }
}

TEST(LettresGrecques, CodesGridsAndConversion) {
    AssureApplication();
    EXPECT_EQ(CodeLettreGrecque(0, false), u'α');
    EXPECT_EQ(CodeLettreGrecque(16, false), u'ρ');
    EXPECT_EQ(CodeLettreGrecque(17, false), u'σ'); // never the final sigma
    EXPECT_EQ(CodeLettreGrecque(17, true), u'Σ');
    EXPECT_EQ(CodeLettreGrecque(23, true), u'Ω');
    EXPECT_EQ(ConvertitLettresGrecques(QString("%1A%2").arg(QChar(192)).arg(QChar(229)).toStdString()), "ΔAα");
    TFicheLettreGrecque* f = FicheLettreGrecque();
    ASSERT_EQ(f, FicheLettreGrecque());
    f->CheckBoxAffichageSimple->setChecked(false);
    EXPECT_EQ(f->LettreCellule(17, 1), QChar(u'ρ'));
    EXPECT_EQ(f->LettreCellule(18, 1), QChar(u'σ'));
    EXPECT_EQ(f->LettreCellule(18, 2), QChar(u'Σ'));
    EXPECT_TRUE(f->LettreCellule(5, 0).isNull()); // the names send nothing
    f->CheckBoxAffichageSimple->setChecked(true);
    EXPECT_EQ(f->LettreCellule(3, 2), QChar(u'ω'));
    EXPECT_TRUE(f->LettreCellule(3, 3).isNull()); // after omega
    EXPECT_EQ(f->LettreCellule(7, 2), QChar(u'Ω'));
    EXPECT_TRUE(f->LettreCellule(7, 3).isNull());
    // A letter goes to the target field after its selection, not in place of it.
    QLineEdit cible;
    cible.setText("ab");
    cible.selectAll();
    f->SetCible(&cible);
    f->EnvoieLettre(0, 0);
    EXPECT_EQ(cible.text(), "abα");
    FicheLettreGrecque(true);
}

TEST(LettresGrecques, PopupGivenByTags) {
    AssureApplication();
    QWidget fenetre;
    auto* a = new QLineEdit(&fenetre);
    auto* b = new QLineEdit(&fenetre);
    b->setProperty("tag", 1);
    auto* c = new QLineEdit(&fenetre);
    c->setProperty("tag", 2);
    AffecteMenuLettresGrecques(&fenetre); // window tag 0: only tag 2
    EXPECT_FALSE(a->property("menuLettresGrecques").toBool());
    EXPECT_TRUE(c->property("menuLettresGrecques").toBool());
    fenetre.setProperty("tag", 1);
    AffecteMenuLettresGrecques(&fenetre);
    EXPECT_TRUE(a->property("menuLettresGrecques").toBool());
    EXPECT_FALSE(b->property("menuLettresGrecques").toBool()); // tag 1 in a window of tag 1: skipped
    FicheLettreGrecque(true);
}

} // namespace
