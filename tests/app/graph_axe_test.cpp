// The axis settings dialog: its kinds of box, the concordance of zeros, typing with the system's
// decimal separator, OK and Cancel, an invalid text; and its opening by a double click on an axis
// pane of a graph, whose ranges it then sets.
#include "app/graph/ficheaxe.h"
#include "app/graph/imageflicker.h"
#include "app/graph/uniteedit.h"
#include "app/main/questionneur.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "shared/runtime.h"
#include "tests/app/graph_environnement.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>
#include <limits>

namespace {

// The dialog tests run without a user: an answerer installed on TFicheAxe fills the dialog in and
// returns the OK or Cancel code. The answerers, the decimal separator and the language are shared
// beyond a single test, so each change a test makes to them has to be undone in TearDown.
class AxeGraphe : public EnvironnementGraphe {
protected:
    void SetUp() override {
        EnvironnementGraphe::SetUp();
        // Read before a test body can change the separator, so that TearDown puts back the value
        // found at the start.
        FSeparateur = PiroxSeparateurDecimal();
    }
    void TearDown() override {
        // The answerers hold references to locals of the test body, which are gone by now; one
        // left installed could be called later and write through them.
        TFicheAxe::InstalleRepondeur(nullptr);
        TQuestionneur::InstalleRepondeur(nullptr);
        PiroxSetSeparateurDecimal(FSeparateur);
        TI18N::CodeLangue(TI18N::CodeFrancais, true);
        EnvironnementGraphe::TearDown();
    }
    struct TResultat {
        // The bounds start at 1 and 2, which differ from the texts typed by the Cancel and
        // invalid-text tests, so a value written back by mistake shows up.
        double Min = 1, Max = 2, Param = 0;
        bool Concordance = false, Log = false;
    };
    // Runs the dialog; the answerer looks at it, fills it in and gives the result.
    TResultat Appel(TTypeDeBoite mode, bool abscisse, std::function<int(TFicheAxe&)> r) {
        return Appel(mode, abscisse, std::move(r), TResultat());
    }
    // The values come in by copy and the dialog changes that copy, so the outcome is seen only
    // through the return. When the dialog throws, nothing is returned; tests that look at the
    // values after an error call TFicheAxe::Appel on their own variables instead.
    TResultat Appel(TTypeDeBoite mode, bool abscisse, std::function<int(TFicheAxe&)> r, TResultat e) {
        TFicheAxe::InstalleRepondeur(std::move(r));
        TFicheAxe::Appel("", e.Min, e.Max, e.Param, mode, e.Concordance, "Abscisse", e.Log, unites.Get(), GUID_NULL,
                         abscisse);
        return e;
    }
    static void Tape(QWidget* w, const QString& texte) {
        for (QChar c : texte) {
            // Each character goes as a key press with key code 0, so the text alone carries it.
            // This runs the edit's key handling, which setText would bypass.
            QKeyEvent p(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w, &p);
        }
    }
    static void DoubleClic(TImageFlicker* p) {
        const QPointF c(p->width() / 2.0, p->height() / 2.0);
        QMouseEvent e(QEvent::MouseButtonDblClick, c, p->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        // sendEvent returns only once the event has been handled, so the tests can read the ranges
        // straight after the call.
        QCoreApplication::sendEvent(p, &e);
    }
    char FSeparateur = '.';
};

// Each kind of box shows its own controls and first label; the abscissa offers the log box only.
TEST_F(AxeGraphe, GenresDeBoite) {
    // The three flags say whether the log box, the concordance box and the second bound with its
    // label are shown; libelle is the text expected on the first label.
    struct Cas {
        TTypeDeBoite mode;
        bool abscisse;
        bool log, concordance, max;
        std::string libelle;
    } cas[] = {
        {TB_MinMax, true, true, false, true, i18n::_("Minimum")},
        {TB_MinMax, false, false, false, true, i18n::_("Minimum")},
        {TB_MinMaxConcordanceZero, false, false, true, true, i18n::_("Minimum")},
        {TB_Offset, false, false, false, false, MsgOffset()},
        {TB_Ampli, false, false, false, false, MsgAmpli()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.mode);
        Appel(c.mode, c.abscisse, [&](TFicheAxe& f) {
            // isHidden tells whether the control itself was hidden, whereas isVisible would also
            // be false for a control whose parent is not on screen.
            EXPECT_EQ(!f.bsSkinCheckRadioBoxEchelleLog->isHidden(), c.log);
            EXPECT_EQ(!f.CaseConcordanceZero->isHidden(), c.concordance);
            EXPECT_EQ(!f.bsSkinEditMax->isHidden(), c.max);
            EXPECT_EQ(!f.bsSkinStdLabel2->isHidden(), c.max);
            EXPECT_EQ(f.bsSkinStdLabelMin->text().toStdString(), c.libelle);
            EXPECT_TRUE(f.isModal());
            return int(QDialog::Rejected);
        });
    }
}

// The three cases of the concordance of zeros: main ordinate 0..10 disables the first bound, -5..0
// the second; unticking enables both again, their values staying 0.
TEST_F(AxeGraphe, ConcordanceDesZeros) {
    // min and max say which edits stay enabled: a param of 0 locks the first, infinity locks the
    // second, and -0.5 leaves both free.
    struct Cas {
        double param;
        bool min, max;
    } cas[] = {{0.0, false, true}, {std::numeric_limits<double>::infinity(), true, false}, {-0.5, true, true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.param);
        TResultat e;
        e.Param = c.param;
        e.Concordance = true;
        Appel(TB_MinMaxConcordanceZero, false,
              [&](TFicheAxe& f) {
                  EXPECT_EQ(f.bsSkinEditMin->isEnabled(), c.min);
                  EXPECT_EQ(f.bsSkinEditMax->isEnabled(), c.max);
                  // The bounds passed in are 1 and 2, so reading 0 here proves that locking
                  // replaced the value and did not merely disable the edit.
                  if (!c.min) {
                      EXPECT_EQ(f.Min(), 0);
                  }
                  if (!c.max) {
                      EXPECT_EQ(f.Max(), 0);
                  }
                  // The box starts ticked because e.Concordance is true, so this click unticks it.
                  f.CaseConcordanceZero->click();
                  EXPECT_TRUE(f.bsSkinEditMin->isEnabled());
                  EXPECT_TRUE(f.bsSkinEditMax->isEnabled());
                  if (!c.min) {
                      EXPECT_EQ(f.Min(), 0);
                  }
                  return int(QDialog::Rejected);
              },
              e);
    }
}

// OK writes the values back, Cancel nothing; "3.5" typed with a comma separator reads "3,5"; an
// invalid text on OK raises the edit's message and writes nothing back.
TEST_F(AxeGraphe, ValiderAnnulerEtTexteInvalide) {
    PiroxSetSeparateurDecimal(',');
    TResultat r = Appel(TB_MinMaxConcordanceZero, false, [](TFicheAxe& f) {
        // Emptied first, otherwise the typed characters would be added to the bound already shown.
        f.bsSkinEditMin->clear();
        Tape(f.bsSkinEditMin, "3.5");
        EXPECT_EQ(f.bsSkinEditMin->text().toStdString(), "3,5");
        f.bsSkinEditMax->setText("7");
        f.CaseConcordanceZero->setChecked(true);
        return int(QDialog::Accepted);
    });
    EXPECT_DOUBLE_EQ(r.Min, 3.5);
    EXPECT_DOUBLE_EQ(r.Max, 7);
    EXPECT_TRUE(r.Concordance);
    // The call starts again from the default values, so after Cancel the minimum must be 1,
    // neither the 9 typed here nor the 3.5 of the previous call.
    r = Appel(TB_MinMax, true, [](TFicheAxe& f) {
        f.bsSkinEditMin->setText("9");
        f.bsSkinCheckRadioBoxEchelleLog->setChecked(true);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(r.Min, 1);
    EXPECT_FALSE(r.Log);
    TResultat avant;
    try {
        r = TResultat{};
        TFicheAxe::InstalleRepondeur([](TFicheAxe& f) {
            // The first bound is valid and only the second is wrong: r.Min must still be 1
            // afterwards, not 4, which shows that no bound is written before both are accepted.
            f.bsSkinEditMin->setText("4");
            f.bsSkinEditMax->setText("abc");
            return int(QDialog::Accepted);
        });
        TFicheAxe::Appel("", r.Min, r.Max, r.Param, TB_MinMax, r.Concordance, "Abscisse", r.Log, unites.Get(),
                         GUID_NULL, true);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        std::string attendu = i18n::_("Le champ %s n'est pas valide");
        // The expected text is built from the translated pattern and the translated field name, so
        // it holds in whichever language is current.
        attendu.replace(attendu.find("%s"), 2, i18n::_("Maximum"));
        EXPECT_EQ(e.what(), attendu);
    }
    EXPECT_EQ(r.Min, avant.Min);
    EXPECT_EQ(r.Max, avant.Max);
}

// A bound beyond what the scales hold (±1e100) is refused with the edit's message, never cut down:
// nothing is written back; 1e100 itself is taken.
TEST_F(AxeGraphe, BorneHorsEchelleRefusee) {
    struct TCas {
        const char* min;
        const char* max;
        const char* champ;
    };
    // With both bounds out of range the message names the minimum, so the first bound is reported
    // first. 1.5e100 lies just past the limit, while 1e308 is close to the largest double.
    for (const TCas& c : {TCas{"-1e308", "1", "Minimum"}, TCas{"0", "1e308", "Maximum"},
                          TCas{"-1e308", "1e308", "Minimum"}, TCas{"0", "1.5e100", "Maximum"}}) {
        TResultat r;
        TFicheAxe::InstalleRepondeur([&](TFicheAxe& f) {
            f.bsSkinEditMin->setText(c.min);
            f.bsSkinEditMax->setText(c.max);
            return int(QDialog::Accepted);
        });
        try {
            TFicheAxe::Appel("", r.Min, r.Max, r.Param, TB_MinMax, r.Concordance, "Abscisse", r.Log, unites.Get(),
                             GUID_NULL, true);
            ADD_FAILURE() << c.min << " " << c.max << ": no error";
        } catch (const std::exception& e) {
            std::string attendu = i18n::_("Le champ %s n'est pas valide");
            attendu.replace(attendu.find("%s"), 2, i18n::_(c.champ));
            EXPECT_EQ(e.what(), attendu) << c.min << " " << c.max;
        }
        EXPECT_EQ(r.Min, TResultat{}.Min) << c.min;
        EXPECT_EQ(r.Max, TResultat{}.Max) << c.max;
    }
    const TResultat r = Appel(TB_MinMax, true, [](TFicheAxe& f) {
        f.bsSkinEditMin->setText("-1e100");
        f.bsSkinEditMax->setText("1e100");
        return int(QDialog::Accepted);
    });
    // Exact equality is wanted: the limit itself must come through unaltered.
    EXPECT_EQ(r.Min, -1e100);
    EXPECT_EQ(r.Max, 1e100);
}

// The caption is translated into the current language.
TEST_F(AxeGraphe, TitreTraduit) {
    TI18N::CodeLangue(TI18N::CodeAnglais, true);
    std::string titre;
    Appel(TB_MinMax, true, [&](TFicheAxe& f) {
        titre = f.windowTitle().toStdString();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(titre, i18n::_("Abscisse"));
    // Without this check the test would also pass if the text had no translation and both sides
    // were the French word.
    EXPECT_NE(titre, "Abscisse");
}

// A double click on each axis pane opens its dialog; OK applies the ranges, Cancel keeps them, an
// invalid text shows the message and applies nothing.
TEST_F(AxeGraphe, DoubleClicSurLesAxes) {
    TFrameGraphique2D* f = Frame();
    Affiche(f, Courbe("A", {0, 10}, {0, 10}));
    Affiche(f, Courbe("B", {0, 10}, {0, 100}), false);
    // The starting ranges, 0 to 10 for the abscissa and main ordinate and 0 to 100 for the
    // secondary one, all differ from the 2 to 8 typed below, so each pane's change can be seen.
    f->AffectePlage(0, 10, 0, 10, 0, 100, true, false);
    TFeuilleGraphique& g = *f->FeuilleGraphique;
    std::vector<std::string> titres;
    TFicheAxe::InstalleRepondeur([&](TFicheAxe& d) {
        titres.push_back(d.windowTitle().toStdString());
        d.bsSkinEditMin->setText("2");
        d.bsSkinEditMax->setText("8");
        // One answerer serves the three panes, and the log box is offered for the abscissa only.
        // The range 2 to 8 is positive, as a logarithmic scale requires.
        if (!d.bsSkinCheckRadioBoxEchelleLog->isHidden()) d.bsSkinCheckRadioBoxEchelleLog->setChecked(true);
        return int(QDialog::Accepted);
    });
    DoubleClic(f->ImageFlickerBas);
    EXPECT_DOUBLE_EQ(g.MinAbscisse(), 2);
    EXPECT_DOUBLE_EQ(g.MaxAbscisse(), 8);
    EXPECT_TRUE(g.GetAbscisseEchelleLog());
    DoubleClic(f->ImageFlickerGauche);
    EXPECT_DOUBLE_EQ(g.MinOrdonneePrincipale(), 2);
    EXPECT_DOUBLE_EQ(g.MaxOrdonneePrincipale(), 8);
    DoubleClic(f->ImageFlickerDroite);
    EXPECT_DOUBLE_EQ(g.MinOrdonneeSecondaire(), 2);
    EXPECT_DOUBLE_EQ(g.MaxOrdonneeSecondaire(), 8);
    // The captions are in the order of the clicks, which proves that each pane opened its own
    // dialog, once.
    EXPECT_EQ(titres, (std::vector<std::string>{i18n::_("Abscisse"), i18n::_("Ordonnée principale"),
                                                i18n::_("Ordonnée secondaire")}));

    TFicheAxe::InstalleRepondeur([](TFicheAxe& d) {
        d.bsSkinEditMin->setText("-100");
        return int(QDialog::Rejected);
    });
    DoubleClic(f->ImageFlickerGauche);
    EXPECT_DOUBLE_EQ(g.MinOrdonneePrincipale(), 2);

    std::vector<std::string> messages;
    // On this path the error ends up as a message to the user instead of an exception reaching the
    // caller, so it is collected here.
    TQuestionneur::InstalleRepondeur([&](TTypeDialogue, const std::string& t, uint32_t) {
        messages.push_back(t);
        return reponse::OK;
    });
    TFicheAxe::InstalleRepondeur([](TFicheAxe& d) {
        d.bsSkinEditMin->setText("x1");
        return int(QDialog::Accepted);
    });
    DoubleClic(f->ImageFlickerBas);
    // An assertion that stops the test, since the next line reads messages[0].
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(i18n::_("Minimum")), std::string::npos) << messages[0];
    // Still the minimum and the log scale set by the first double click.
    EXPECT_DOUBLE_EQ(g.MinAbscisse(), 2);
    EXPECT_TRUE(g.GetAbscisseEchelleLog());
}

} // namespace
