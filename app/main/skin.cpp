/*
 * Turns skin files into Qt style sheets, sets them on windows and picks one skin element name. The
 * path found from the context is read as text, and the windows' sheet passes through
 * FeuilleComplete, so a missing skin still yields a checked-button rule. Nothing is kept between
 * calls: the caller holds the sheets and hands them to AppliqueSkin.
 */
#include "app/main/skin.h"
#include "core/program/cartes.h"

#include "core/base/langue/i18n.h"

#include <QComboBox>
#include <QWidget>

void TraduireItemsComboBox(QComboBox& liste) {
    for (int i = 0; i < liste.count(); ++i)
        liste.setItemText(i, QString::fromStdString(i18n::_(liste.itemText(i).toStdString())));
}

// The test is a plain substring search, so a rule for "QPushButton:checked:hover" alone also keeps
// the default one out.
QString FeuilleComplete(const QString& feuille) {
    // A checked button (an input chosen) must show it whatever the skin says of buttons.
    if (feuille.contains(QLatin1String("QPushButton:checked"))) return feuille;
    return feuille + QStringLiteral("\nQPushButton:checked { background-color: #316AC5; color: #FFFFFF;"
                                    " border: 1px solid #003C74; border-radius: 3px; padding: 3px 8px; }\n");
}

QString FeuilleSkin(const TContexteSkin& contexte) {
    const std::string chemin = CheminFichierSkin(contexte);
    if (chemin.empty()) return FeuilleComplete({});
    return FeuilleComplete(QString::fromStdString(LitFeuilleStyleSkin(chemin)));
}

TFeuillesSkin ChargeFeuillesSkin(const std::string& cheminSkin) {
    TFeuillesSkin f;
    f.Fiche = f.Dialogue = f.Outils = FeuilleComplete({});
    // Without this guard the unsigned subtraction below would wrap on a shorter path.
    if (cheminSkin.size() < 3) return f;
    f.Fiche = FeuilleComplete(QString::fromStdString(LitFeuilleStyleSkin(cheminSkin)));
    // The dot stays in the base: "N.bsf" gives "N.", then "N.dia" and "N.too".
    const std::string base = cheminSkin.substr(0, cheminSkin.size() - 3);
    // Appended last, the companion's rules win over equally specific ones of the windows' sheet.
    f.Dialogue = f.Fiche + "\n" + QString::fromStdString(LitFeuilleStyleSkin(base + "dia"));
    f.Outils = f.Fiche + "\n" + QString::fromStdString(LitFeuilleStyleSkin(base + "too"));
    return f;
}

TFeuillesSkin FeuillesSkin(const TContexteSkin& contexte) {
    return ChargeFeuillesSkin(CheminFichierSkin(contexte));
}

// Setting a sheet restyles the whole widget tree, hence the comparison first.
void AppliqueSkin(QWidget& fenetre, const QString& feuille) {
    // A style sheet set on the window cascades to its children, its menus and the dialogs it owns.
    if (fenetre.styleSheet() != feuille) fenetre.setStyleSheet(feuille);
}

const char* ElementSkinEntree3(int32_t typeCarte, bool modeSkin, const std::string& cheminSkin) {
    const size_t barre = cheminSkin.find_last_of('/');
    const std::string fichier = barre == std::string::npos ? cheminSkin : cheminSkin.substr(barre + 1);
    return typeCarte == IC_KaltoQ7 && !modeSkin && fichier != "PiroxQXL.bsf" ? "buttonI" : "button";
}
