// The shipped step instructions of the calibration windows: for every window stem and every step its
// window loads, the file is there in the four languages and the base window shows it, in French and
// in English, from the installation's calibration folder of the language.
#include "../chemins_construction.h"
#include "app/capteurs/etalonnage_pendule.h"
#include "app/capteurs/fichebaseetalonnage.h"
#include "core/base/langue/i18n.h"
#include "tests/app/panneau_environnement.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTextEdit>

#include <filesystem>
#include <map>

namespace {

struct TEtapes {
    const char* Racine;
    int Etapes;
};
// The stems the windows set and the steps they load.
constexpr TEtapes kEtapes[] = {
    {"KRZ2", 1},      {"KRZ3", 1},       {"KIVO3", 2},     {"KIVO-J1", 2},     {"VOLZ", 1},
    {"COLOR", 1},     {"VUDEX3", 1},     {"BOLRIN3", 2},   {"PENDULE", 2},     {"NUK07", 2},
    {"KIVO2", 2},     {"Accelerometre", 1}, {"GRUMA3", 1}, {"KIVO mode CO2", 1}, {"KIVO-Q7 pH", 2},
    {"KIVO-Q7", 1},   {"VUDEX-Q7", 1},   {"VOLZ-Q7", 1},   {"PAVRI-Q7", 2},    {"KRZ-Q7", 1},
    {"GRUMA-Q7", 1},  {"BOLRIN-Q7", 2},  {"GRUMAX-Q7", 1}, {"MIRVO-Q7", 1},    {"MOLK-Q7", 2},
};

class EtapesEtalonnage : public PanneauFenetre {
protected:
    void TearDown() override {
        TI18N::CodeLangue(TI18N::CodeFrancais, true);
        PanneauFenetre::TearDown();
    }
};

TEST_F(EtapesEtalonnage, EveryStepInEveryLanguage) {
    const std::filesystem::path data = CheminConstruction("/share/pirox");
    for (const char* langue : {"FRA", "ENU", "ESP", "ARA"})
        for (const TEtapes& e : kEtapes)
            for (int n = 1; n <= e.Etapes; ++n) {
                const std::string nom = std::string(e.Racine) + " - Etape " + std::to_string(n) + "_" + langue + ".rtf";
                EXPECT_TRUE(std::filesystem::is_regular_file(data / langue / "Etalonnage" / nom)) << nom;
            }
}

TEST_F(EtapesEtalonnage, WindowShowsEachStepInFrenchAndEnglish) {
    const struct {
        int Code;
        const char* Ext;
    } langues[] = {{TI18N::CodeFrancais, "FRA"}, {TI18N::CodeAnglais, "ENU"}};
    std::map<std::string, std::string> francais;
    for (const auto& l : langues) {
        TI18N::CodeLangue(l.Code, true);
        ASSERT_EQ(TI18N::GetExtLangue(), l.Ext);
        QPointer<TFicheBaseEtalonnage> f = new TFicheBaseEtalonnage(nullptr, 4);
        EXPECT_EQ(TFicheBaseEtalonnage::DossierAide(), std::string(CheminConstruction("/share/pirox/")) + l.Ext + "/Etalonnage/");
        for (const TEtapes& e : kEtapes) {
            f->NomFichierBase = e.Racine;
            for (int n = 1; n <= e.Etapes; ++n) {
                f->RichEditEtalonnage->clear();
                f->ChargerFichierRTF(f->NomFichierE(n));
                const std::string t = f->RichEditEtalonnage->toPlainText().trimmed().toStdString();
                const std::string cle = std::string(e.Racine) + " " + std::to_string(n);
                EXPECT_GT(t.size(), 40u) << cle << " " << l.Ext;
                // The language asked for, its accented letters read through.
                const bool accents = QString::fromStdString(t).contains(QRegularExpression("[éèàêç]"));
                if (l.Code == TI18N::CodeFrancais) {
                    EXPECT_TRUE(accents) << cle << ": " << t;
                    francais[cle] = t;
                } else {
                    EXPECT_FALSE(accents) << cle << ": " << t;
                    EXPECT_NE(t, francais[cle]) << cle;
                }
            }
        }
        delete f.data();
    }
    EXPECT_NE(francais["VOLZ 1"].find("ajuster le gain pour avoir une valeur affichée de 20,9 %"), std::string::npos)
        << francais["VOLZ 1"];
}

// The pendulum's window opens on its first step's instructions, in each of the four languages; its
// "Suivant" then shows the second step's.
TEST_F(EtapesEtalonnage, PenduleOpensOnItsFirstStepInEveryLanguage) {
    for (const int code : {TI18N::CodeFrancais, TI18N::CodeAnglais, TI18N::CodeEspagnol, TI18N::CodeArabe}) {
        TI18N::CodeLangue(code, true);
        SCOPED_TRACE(TI18N::GetExtLangue());
        auto etape = [](int n) {
            TFicheBaseEtalonnage f(nullptr, 0);
            f.NomFichierBase = "PENDULE";
            f.ChargerFichierRTF(f.NomFichierE(n));
            return f.RichEditEtalonnage->toPlainText().trimmed();
        };
        const QString un = etape(1), deux = etape(2);
        EXPECT_GT(un.size(), 40);
        EXPECT_NE(un, deux);
        QPointer<TFicheEtalonnagePENDULE> f = new TFicheEtalonnagePENDULE(nullptr, 0);
        f->show();
        EXPECT_EQ(f->RichEditEtalonnage->toPlainText().trimmed(), un);
        f->bsSkinButton1->click();
        EXPECT_EQ(f->RichEditEtalonnage->toPlainText().trimmed(), deux);
        delete f.data();
    }
}

} // namespace
