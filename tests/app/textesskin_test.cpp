// Skin texts: the lines of every key in order, translated (the key never), the last without a line
// break; the main window's list gains MORECOLORS at the first change of language, and Qt's own
// buttons then speak the new language; the preview is inert with "EA0" pressed.
#include "app/main/textesskin.h"
#include "core/base/langue/i18n.h"
#include "tests/app/panneau_environnement.h"

#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Selects a language for one scope. The destructor puts French back even when a failed ASSERT
// leaves the test early, so no language leaks into the tests that follow.
struct Langue {
    explicit Langue(const char* code) { i18n::UtiliseLangue(code); }
    ~Langue() { i18n::UtiliseLangue("fr"); }
};

// Cuts at each "\r\n" and always adds what remains: "A\r\nB" gives "A" and "B", and a text ending
// with a break gives one more, empty, line. The count of 116 below would therefore also reveal a
// trailing break.
std::vector<std::string> Lignes(const std::string& t) {
    std::vector<std::string> r;
    size_t d = 0;
    for (size_t f; (f = t.find("\r\n", d)) != std::string::npos; d = f + 2) r.push_back(t.substr(d, f - d));
    r.push_back(t.substr(d));
    return r;
}

TEST(TextesSkin, KeysInOrderTranslatedTheLastWithoutLineBreak) {
    const auto& table = TableTextesSkin();
    ASSERT_EQ(table.size(), 116u);
    EXPECT_STREQ(table.front().first, "MI_MINCAPTION");
    EXPECT_STREQ(table[table.size() - 2].first, "MORECOLORS");
    {
        // A text the catalogue lacks stays French; the key is never translated.
        Langue l("en");
        EXPECT_EQ(i18n::_("Texte sans traduction"), "Texte sans traduction");
    }
    for (const char* code : {"fr", "en", "es", "ar"}) {
        Langue l(code);
        const std::string texte = TexteRessourcesSkin();
        EXPECT_NE(texte.substr(texte.size() - 2), "\r\n") << code;
        const std::vector<std::string> lignes = Lignes(texte);
        // Fatal on a mismatch, because the loop uses the same index in the lines and in the table.
        ASSERT_EQ(lignes.size(), 116u) << code;
        for (size_t i = 0; i < lignes.size(); ++i) {
            const std::string cle = std::string(table[i].first) + "=";
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The "=" in it keeps a longer key from passing for a shorter one.
            EXPECT_EQ(lignes[i].rfind(cle, 0), 0u) << code << " " << lignes[i];
            EXPECT_EQ(lignes[i].substr(cle.size()), i18n::_(table[i].second)) << code;
        }
        EXPECT_EQ(lignes.back().rfind("FIND_REPLACE_CLOSE=", 0), 0u);
    }
    {
        Langue l("fr");
        EXPECT_EQ(Lignes(TexteRessourcesSkin())[18], "MSG_BTN_YES=&Oui");
    }
    {
        Langue l("en");
        const std::vector<std::string> lignes = Lignes(TexteRessourcesSkin());
        EXPECT_EQ(lignes[18], "MSG_BTN_YES=&Yes");
        EXPECT_EQ(lignes[21], "MSG_BTN_CANCEL=Cancel");
        EXPECT_EQ(lignes[114], "MORECOLORS=More colours");
    }
}

class TextesSkinFiche : public PanneauFenetre {};

TEST_F(TextesSkinFiche, MoreColorsAfterTheFirstChangeAndQtButtonsTranslated) {
    // The 116 entries of the table less MORECOLORS, as no language has been changed yet.
    EXPECT_EQ(fiche->ResStrings.size(), 115);
    EXPECT_TRUE(fiche->ResStrings.filter("MORECOLORS=").isEmpty());
    EXPECT_TRUE(fiche->ResStrings.contains("FLV_LOOKIN=Regarder dans: "));
    // A new box for each call, so that its button texts are those of the language in force at that
    // moment.
    auto boutons = [] {
        QMessageBox b;
        b.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return b.button(QMessageBox::Yes)->text() + "|" + b.button(QMessageBox::No)->text() + "|" +
               b.button(QMessageBox::Cancel)->text();
    };
    EXPECT_EQ(boutons(), "&Oui|&Non|Annuler");
    fiche->ChangeLangue(TI18N::CodeAnglais);
    EXPECT_EQ(fiche->ResStrings.size(), 116);
    EXPECT_TRUE(fiche->ResStrings.contains("MORECOLORS=More colours"));
    EXPECT_EQ(boutons(), "&Yes|&No|Cancel");
    fiche->ChangeLangue(TI18N::CodeArabe);
    EXPECT_EQ(boutons().toStdString(), i18n::_("&Oui") + "|" + i18n::_("&Non") + "|" + i18n::_("Annuler"));
    // The comparison above would also hold if the catalogue lacked these words, since an
    // untranslated text comes back in French; this one rules that out.
    EXPECT_NE(boutons(), "&Oui|&Non|Annuler");
    fiche->ChangeLangue(TI18N::CodeFrancais);
    EXPECT_EQ(boutons(), "&Oui|&Non|Annuler");
    EXPECT_TRUE(fiche->ResStrings.contains("MORECOLORS=Couleur supplémentaire"));
}

TEST(ApercuSkin, InertWithEA0Pressed) {
    // Qt needs its application object before the first widget is built.
    AssureApplication();
    QWidget panneau;
    QWidget* apercu = CreerApercuSkin(&panneau, "QWidget { color: #123456; }");
    EXPECT_EQ(apercu->geometry(), QRect(5, 4, 600, 350));
    EXPECT_FALSE(apercu->isEnabled());
    auto* entrees = apercu->findChild<QGroupBox*>("PanelEntreeApercu");
    ASSERT_NE(entrees, nullptr);
    EXPECT_EQ(entrees->geometry(), QRect(40, 5, 232, 150));
    for (int i = 0; i < 8; ++i) {
        auto* b = entrees->findChild<QPushButton*>(QString("PanelEA%1Apercu").arg(i));
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->text(), QString("EA%1").arg(i));
        // Two columns of four, filled downwards: EA5 has i % 4 = 1, hence x = 127 and y = 21 + 24
        // = 45.
        EXPECT_EQ(b->geometry(), QRect(i < 4 ? 8 : 127, 21 + 24 * (i % 4), 97, 20)) << i;
        EXPECT_EQ(b->isChecked(), i == 0) << i;
        EXPECT_FALSE(b->isEnabled());
        // Qt ignores click() on a disabled button, so EA0 must stay the one pressed after each
        // attempt.
        b->click();
        EXPECT_EQ(b->isChecked(), i == 0) << i;
    }
}

} // namespace
